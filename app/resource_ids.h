// Resource ids shared by the program and its resource script.
#pragma once

#define PW_HELP_BITMAP 900

// Each subcommand's options and help, declared on the app. CLI11 is compiled
// here and in main.cpp only; the command files just take an options struct.
#include "commands.h"

#include <CLI/CLI.hpp>
#include <memory>

#include "cmd_add.h"
#include "cmd_adpcm.h"
#include "cmd_alias.h"
#include "cmd_cau2wav.h"
#include "cmd_dir2caus.h"
#include "cmd_extract.h"
#include "cmd_hash.h"
#include "cmd_info.h"
#include "cmd_list.h"
#include "cmd_names.h"
#include "cmd_pack.h"
#include "cmd_remove.h"
#include "cmd_rename.h"
#include "cmd_set.h"
#include "cmd_verify.h"
#include "cmd_wav2cau.h"

namespace pwcli {

namespace {
// The rules by which wav2cau, dir2caus and adpcm make a WAV game-ready.
constexpr const char* kGameReadyHelp =
    "The game plays 8- or 16-bit PCM, mono or stereo, and IMA ADPCM in blocks of\n"
    "1028 bytes (mono) or 2056 (stereo); such files are copied byte for byte. Any\n"
    "other PCM (8 to 32 bits), float (32 or 64 bits), extensible or IMA ADPCM WAV\n"
    "of 1 to 8 channels is made game-ready, with one line on stderr saying how:\n"
    "deeper samples become 16 bits with TPDF dither (the same bytes every run),\n"
    "float beyond full scale is clipped and counted, more than two channels are\n"
    "mixed to stereo (centre and surrounds at -3 dB, LFE dropped), and the sample\n"
    "rate is kept. --mono mixes down to one channel; --exact refuses instead.\n";

// The caption rules, for every command that takes a caption.
constexpr const char* kCaptionHelp =
    "The game shows only printable ASCII (codes 32 to 126) and at most 255\n"
    "characters a line; other text is refused with its line and column, or with\n"
    "--ascii, curly quotes, dashes, the ellipsis and accented letters become their\n"
    "ASCII forms and tabs spaces. A caption file may be UTF-8 (with or without a\n"
    "byte-order mark) or UTF-16 with one; its final line break is dropped.\n"
    "Lines are shown one after another: the first for 2.0 s, each next for 2.8 s,\n"
    "unless --caption-times or --caption-fit says otherwise.\n";

// Declares the five caption options on cmd, each bound to a field of opt. opt must therefore live
// until the command runs; the setups below pass fields of their shared options struct, which their
// callbacks keep alive. Two pairs exclude each other, so those combinations fail at parse time.
void addCaptionOptions(CLI::App* cmd, CaptionOptions& opt) {
    // The Option pointer is kept so that the exclusion below can name it. The text is stored as
    // typed, line breaks included, and is prepared only when the command runs.
    auto* caption = cmd->add_option("--caption", opt.caption,
                                    "Caption text; line breaks may be CR LF, CR or LF");
    auto* captionFile = cmd->add_option("--caption-file", opt.captionFile,
                                        "Read the caption text from FILE (- reads stdin)")
                            ->type_name("FILE");
    // Text and file together would give two caption sources. CLI11 refuses the pair at parse time
    // with a message naming both options.
    caption->excludes(captionFile);
    cmd->add_flag("--ascii", opt.ascii,
                  "Replace typographic characters with ASCII and tabs with spaces");
    // Kept as one unparsed string such as "1.5,3". Parsing it into times, and matching their count
    // to the caption's lines, happens when the command runs.
    auto* times = cmd->add_option("--caption-times", opt.captionTimes,
                                  "Seconds each caption line is shown, one per line (stored\n"
                                  "in fifths of a second, rounded)")
                      ->type_name("T1,T2,...");
    // As a flag, opt.captionFit is set only when the option is present; otherwise it keeps the
    // struct's initial value.
    auto* fit = cmd->add_flag("--caption-fit", opt.captionFit,
                              "Spread the lines over the sound's length by their\n"
                              "characters, at least 1 s each");
    // Explicit times and spreading by length both decide how long each line shows, so asking for
    // both is refused at parse time.
    times->excludes(fit);
}

// What the two floats of an identifier do in the game, for add and set.
constexpr const char* kVocalHelp =
    "The game reads an id's attenuation and master volume only from Effects.tpa,\n"
    "and only for dinosaur vocals. The master volume (dB, 0 or less, usually 0) is\n"
    "the vocal's level; the attenuation (dB per metre, 0 or more, usually 1.0, or\n"
    "0.5 for a sound that should carry) is how fast it falls off with distance: it\n"
    "plays at full level within 3.0103 / attenuation metres (3 m at 1.0, 6 m at\n"
    "0.5). At 0 the game divides by zero and the vocal never fades. Values the\n"
    "game stops on (attenuation below 0, volume above 0, NaN) are refused.\n";

// Declares --attenuation and --volume for add and set. Each lambda holds opt by reference and
// copies the argument's text into it. No number is parsed or range-checked at parse time, so any
// text reaches the command as typed.
void addVocalOptions(CLI::App* cmd, VocalOptions& opt) {
    // The function runs only when the option appears on the command line. Otherwise the field
    // keeps whatever the options struct starts it with.
    cmd->add_option_function<std::string>(
           "--attenuation", [&opt](const std::string& v) { opt.attenuation = v; },
           "The vocal's fall-off, dB per metre (>= 0, usual 1.0)")
        ->type_name("A");
    cmd->add_option_function<std::string>(
           "--volume", [&opt](const std::string& v) { opt.volume = v; },
           "The vocal's master volume, dB (<= 0, usual 0)")
        ->type_name("DB");
}

// Binds --exact and --mono to the caller's booleans. wav2cau, dir2caus, adpcm and add all use this
// pair.
void addReadyFlags(CLI::App* cmd, bool& exact, bool& mono) {
    auto* exactFlag =
        cmd->add_flag("--exact", exact, "Refuse every file the game cannot play as it stands");
    // Mixing down changes the file, which --exact refuses, so giving both is a parse error.
    cmd->add_flag("--mono", mono, "Mix the sound down to one channel")->excludes(exactFlag);
}
}  // namespace

// Registers wav2cau on app. The options struct is shared so that the callback, which CLI11 runs
// after parsing when wav2cau was chosen, keeps it alive. console and exitCode are captured by
// reference and must outlive the parse.
void setupWav2Cau(CLI::App& app, const Console& console, int& exitCode) {
    // Every option below binds into *opt. It is filled during parsing and read only by the
    // callback.
    auto opt = std::make_shared<Wav2CauOptions>();
    CLI::App* cmd = app.add_subcommand("wav2cau", "Convert WAV files into CAU sounds beside them");
    // The two leading literals join at compile time into one array. Adding
    // std::string(kCaptionHelp) makes each later + a string concatenation; a literal plus a const
    // char* alone would not compile.
    cmd->footer(
        "door.wav becomes door.cau; an existing CAU file of that name is replaced.\n"
        "A caption is stored in the CAU file as lines of text, one per line break.\n" +
        std::string(kCaptionHelp) + std::string(kGameReadyHelp) +
        "With --adpcm, the sound is stored as IMA ADPCM in the game's block size, a\n"
        "quarter of the size; IMA ADPCM the game takes is copied as it is.\n\n"
        "  packwright wav2cau door.wav\n"
        "  packwright wav2cau door.wav --caption-file door.txt -o mod/door1.cau\n"
        "  packwright wav2cau door.wav --caption $'Who?\\nMe.' --caption-times 1.5,3\n"
        "  packwright wav2cau door.wav --caption-file - --ascii < door.txt\n"
        "  packwright wav2cau *.wav\n"
        "  packwright wav2cau --adpcm door.wav\n"
        "  packwright wav2cau --mono --adpcm music51.wav");
    // A required positional bound to a vector takes every remaining non-option argument. "wav2cau
    // a.wav b.wav" fills wavs with two names, and none at all is a parse error.
    cmd->add_option("WAV", opt->wavs, "WAV files to convert")->required();
    addCaptionOptions(cmd, opt->captions);
    cmd->add_option("-o,--output", opt->out,
                    "Write the CAU file here (one WAV only; - writes stdout)")
        ->type_name("OUT");
    cmd->add_flag("--adpcm", opt->adpcm, "Store the sound as IMA ADPCM, a quarter of the size");
    addReadyFlags(cmd, opt->exact, opt->mono);
    // The returned code reaches the program through exitCode, so main reads it only after parsing
    // and callbacks are done.
    cmd->callback([opt, &console, &exitCode] { exitCode = runWav2Cau(*opt, console); });
}

// Registers dir2caus on the same pattern as wav2cau: a shared options struct kept by the callback,
// with console and exitCode by reference. It takes no caption options.
void setupDir2Caus(CLI::App& app, const Console& console, int& exitCode) {
    auto opt = std::make_shared<Dir2CausOptions>();
    CLI::App* cmd =
        app.add_subcommand("dir2caus", "Convert every WAV file of a folder into CAU sounds");
    // The footer is built with the same pattern: adjacent literals, then
    // std::string(kGameReadyHelp) turning the chain into string concatenation.
    cmd->footer(
        "Each CAU file is written beside its WAV, without a caption.\n"
        "Every name ending in the letters wav (any case) is taken; those letters become\n"
        "cau (door.wav -> door.cau, doorwav -> doorcau). Files the game cannot use are\n"
        "refused and named with the reason; the run ends with a summary line.\n" +
        std::string(kGameReadyHelp) +
        "With --adpcm, every sound is stored as IMA ADPCM (a quarter of the size);\n"
        "IMA ADPCM files the game takes are copied as they are.\n\n"
        "  packwright dir2caus sounds/\n"
        "  packwright dir2caus --adpcm sounds/");
    // A single-value required positional, so exactly one folder is taken.
    cmd->add_option("DIR", opt->dir, "Folder of WAV files")->required();
    cmd->add_flag("--adpcm", opt->adpcm, "Store every sound as IMA ADPCM");
    addReadyFlags(cmd, opt->exact, opt->mono);
    cmd->callback([opt, &console, &exitCode] { exitCode = runDir2Caus(*opt, console); });
}

// Registers adpcm on the same pattern. Unlike wav2cau, it takes one WAV and an output path that
// must be named.
void setupAdpcm(CLI::App& app, const Console& console, int& exitCode) {
    auto opt = std::make_shared<AdpcmOptions>();
    CLI::App* cmd =
        app.add_subcommand("adpcm", "Encode a PCM WAV file as a game-ready IMA ADPCM WAV file");
    cmd->footer(
        "Takes any WAV file that wav2cau takes, made game-ready by the same rules\n"
        "(--exact: 8- or 16-bit PCM, mono or stereo, only). Writes IMA ADPCM\n"
        "(format tag 0x11) in blocks of 1028 bytes mono or 2056 stereo, 2049 samples\n"
        "each: the only block sizes the game's converter accepts, which common encoders\n"
        "do not write. The file is a quarter of the PCM size; wav2cau and dir2caus take\n"
        "it as it is, and so does every standard WAV reader.\n"
        "Each block is searched for the nibbles that keep the sound closest to the\n"
        "input, not just encoded sample by sample. OUT may be the input itself.\n\n"
        "  packwright adpcm door.wav -o door-ima.wav\n"
        "  packwright adpcm door.wav -o door-ima.wav && packwright wav2cau door-ima.wav");
    // A single-value positional, so adpcm encodes one file per run.
    cmd->add_option("WAV", opt->wav, "WAV file to encode")->required();
    addReadyFlags(cmd, opt->exact, opt->mono);
    // Marked required, so adpcm without -o fails at parse time before runAdpcm is reached. "-"
    // passes through as text for the command to treat as stdout.
    cmd->add_option("-o,--output", opt->out, "Write the IMA ADPCM WAV file here (- writes stdout)")
        ->type_name("OUT")
        ->required();
    cmd->callback([opt, &console, &exitCode] { exitCode = runAdpcm(*opt, console); });
}

// Registers pack: a folder, an optional archive name and an optional -o. Together these decide
// where the archive and its listing go when the command runs.
void setupPack(CLI::App& app, const Console& console, int& exitCode) {
    auto opt = std::make_shared<PackOptions>();
    CLI::App* cmd = app.add_subcommand("pack", "Pack the CAU files of a folder into a TPA archive");
    cmd->footer(
        "The archive NAME and its listing are written into DIR, or where -o says.\n"
        "The archive starts with the built-in placeholder sound \"missing\"; each CAU\n"
        "file's name less \".cau\" is its in-game sample name, whose hash is its sample\n"
        "id. A file named 0x and eight hex digits (0x43B9FE3C.cau, as extract names a\n"
        "sound whose name is unknown) keeps that id. The listing is NAME less \".tpa\"\n"
        "+ \"_SampleIDs.txt\", beside the archive.\n"
        "Files are taken in name order (letters compared without case), so a folder\n"
        "packs to the same bytes everywhere; one CAU file is enough.\n"
        "A folder with a manifest.txt (as extract writes it) is packed by it: the ids,\n"
        "their files and floats, the sharing, the placeholder and the collision\n"
        "records it gives; it must name every CAU file of the folder.\n"
        "Nothing is written when a file is not a CAU file, or when two files would\n"
        "share a sample id (missing.cau, names that differ only in case): the game\n"
        "keeps only one of them.\n\n"
        "  packwright pack sounds/ sounds.tpa   (sounds/sounds.tpa, sounds/sounds_SampleIDs.txt)\n"
        "  packwright pack sounds/ -o /mods/mod.tpa   (/mods/mod.tpa, /mods/mod_SampleIDs.txt)\n"
        "  packwright pack sounds/ mod.tpa -o /mods/");
    cmd->add_option("DIR", opt->dir, "Folder of CAU files")->required();
    // An optional positional. When it is absent, opt->name keeps the struct's initial value and
    // the run decides the name.
    cmd->add_option("NAME", opt->name, "Archive file name, written into DIR");
    cmd->add_option("-o,--output", opt->out,
                    "Write the archive here instead (a path, or a folder for NAME)")
        ->type_name("PATH");
    // When it is absent, the field keeps its initial value and the run looks for the default file
    // the help text describes.
    cmd->add_option("--placeholder", opt->placeholder,
                    "CAU file whose first 36 bytes head the placeholder entry\n"
                    "(default: missing.cau beside this program or, installed,\n"
                    "in share/packwright under the install's prefix)")
        ->type_name("FILE");
    cmd->callback([opt, &console, &exitCode] { exitCode = runPack(*opt, console); });
}

// Registers add, which combines every option group: vocal floats, captions, --adpcm and the ready
// flags. One command line can therefore convert WAV files and set their floats together.
void setupAdd(CLI::App& app, const Console& console, int& exitCode) {
    auto opt = std::make_shared<AddOptions>();
    CLI::App* cmd = app.add_subcommand("add", "Add or replace sounds in a TPA archive");
    // The leading literals join into one array, and std::string(kGameReadyHelp) makes the rest of
    // the chain, kVocalHelp included, string concatenation.
    cmd->footer(
        "Each FILE is a CAU file (NAME.cau) or a WAV file (NAME.wav), converted as\n"
        "wav2cau converts it, with the same caption options, --adpcm, --exact and\n"
        "--mono.\n" +
        std::string(kGameReadyHelp) +
        "NAME is its sample name (1 to 1,023 bytes); 0x and eight hex digits is that\n"
        "id. A sound whose id is in the archive already is replaced only with\n"
        "--replace, and then for that id alone: other ids that shared its old sound\n"
        "keep it, and the replaced id keeps its attenuation and volume unless new ones\n"
        "are given. The placeholder (\"missing\") is never replaced. A new id gets\n"
        "--attenuation and --volume, or 1.0 dB/m and 0 dB. Every other id, its\n"
        "floats, the sounds it shares and the collision records are kept as they\n"
        "are. When an id is in the archive twice, the last (the one the game plays)\n"
        "is replaced.\n" +
        std::string(kVocalHelp) +
        "The new archive is written beside the old one and takes its place only when\n"
        "complete; the listing beside it (sounds_SampleIDs.txt) is updated too.\n\n"
        "  packwright add sounds.tpa door.cau wind.wav\n"
        "  packwright add sounds.tpa --replace 0x43B9FE3C.cau\n"
        "  packwright add sounds.tpa --adpcm --caption \"Who's there?\" voice.wav\n"
        "  packwright add Effects.tpa --mono --attenuation 0.5 --volume -3 raptor_call.wav");
    // ARCHIVE holds one value and FILE a vector, so CLI11 gives the first positional to ARCHIVE
    // and all later ones to FILE. Both are required, so at least two positionals are needed.
    cmd->add_option("ARCHIVE", opt->archive, "TPA archive")->required();
    cmd->add_option("FILE", opt->files, "CAU or WAV files")->required();
    cmd->add_flag("--replace", opt->replace, "Replace sounds whose id is already there");
    // Fields of opt->vocal and opt->captions are bound by reference. They stay valid because the
    // callback holds opt.
    addVocalOptions(cmd, opt->vocal);
    addCaptionOptions(cmd, opt->captions);
    cmd->add_flag("--adpcm", opt->adpcm, "Store WAV sounds as IMA ADPCM, a quarter of the size");
    addReadyFlags(cmd, opt->exact, opt->mono);
    cmd->callback([opt, &console, &exitCode] { exitCode = runAdd(*opt, console); });
}

// Registers remove: an archive, one or more entries, and --force to override the collision-record
// check the help describes.
void setupRemove(CLI::App& app, const Console& console, int& exitCode) {
    auto opt = std::make_shared<RemoveOptions>();
    CLI::App* cmd = app.add_subcommand("remove", "Remove sounds from a TPA archive");
    cmd->footer(
        "Each ENTRY is a sample name (as the listing names it) or a sample id, eight\n"
        "hex digits with or without 0x. Its sound goes too unless another id plays it.\n"
        "The placeholder (\"missing\") cannot be removed. An id that a collision\n"
        "record of Effects.tpa plays is refused, naming the record's materials, since\n"
        "the game would play nothing for that impact or slide; --force removes it all\n"
        "the same. When an id is in the archive twice, the last (the one the game\n"
        "plays) is removed. Every other id keeps its bytes and floats; the listing is\n"
        "updated too.\n\n"
        "  packwright remove sounds.tpa door 43B9FE3C\n"
        "  packwright remove Effects.tpa --force wood_hit");
    // The same split as add: the first positional goes to ARCHIVE and every later one to ENTRY.
    cmd->add_option("ARCHIVE", opt->archive, "TPA archive")->required();
    cmd->add_option("ENTRY", opt->entries, "Sample names or ids")->required();
    cmd->add_flag("--force", opt->force, "Also remove ids that collision records play");
    cmd->callback([opt, &console, &exitCode] { exitCode = runRemove(*opt, console); });
}

// Registers rename with three single-value positionals, filled in order: archive, old entry, new
// name.
void setupRename(CLI::App& app, const Console& console, int& exitCode) {
    auto opt = std::make_shared<RenameOptions>();
    CLI::App* cmd = app.add_subcommand("rename", "Give a sound of a TPA archive a new name");
    cmd->footer(
        "The id OLD (a sample name or id) gets the sample id of NEW (1 to 1,023\n"
        "bytes); its sound and floats are unchanged, and collision records that played\n"
        "OLD play NEW. NEW as eight hex digits (or 0x and eight) is that id as it\n"
        "stands. An id that another entry has is refused, since the game keeps only\n"
        "one; the placeholder (\"missing\") keeps its name. When OLD is in the archive\n"
        "twice, the last (the one the game plays) is renamed.\n\n"
        "  packwright rename sounds.tpa 0x43B9FE3C door_creak");
    // All three are required, so fewer than three positionals is a parse error.
    cmd->add_option("ARCHIVE", opt->archive, "TPA archive")->required();
    cmd->add_option("OLD", opt->from, "Sample name or id of the entry")->required();
    cmd->add_option("NEW", opt->to, "Its new sample name")->required();
    cmd->callback([opt, &console, &exitCode] { exitCode = runRename(*opt, console); });
}

// Registers set: an archive, one or more entries, and the two vocal options, whose text is parsed
// when runSet runs.
void setupSet(CLI::App& app, const Console& console, int& exitCode) {
    auto opt = std::make_shared<SetOptions>();
    CLI::App* cmd =
        app.add_subcommand("set", "Set the attenuation and master volume of sounds in an archive");
    cmd->footer(
        "Each ENTRY is a sample name (as the listing names it) or a sample id, eight\n"
        "hex digits with or without 0x; it takes the values given, and only it: other\n"
        "ids on the same sound keep theirs. Give --attenuation, --volume or both.\n" +
        std::string(kVocalHelp) +
        "Nothing else in the archive changes. When an id is in the archive twice, the\n"
        "last (the one the game plays) is set.\n\n"
        "  packwright set Effects.tpa raptor_call --attenuation 0.5\n"
        "  packwright set Effects.tpa raptor_call raptor_growl --volume -6");
    cmd->add_option("ARCHIVE", opt->archive, "TPA archive")->required();
    cmd->add_option("ENTRY", opt->entries, "Sample names or ids")->required();
    // Neither vocal option is marked required here, so entries alone still reach runSet.
    addVocalOptions(cmd, opt->vocal);
    cmd->callback([opt, &console, &exitCode] { exitCode = runSet(*opt, console); });
}

// Registers alias: an existing entry and a list of new names that will share its sound.
void setupAlias(CLI::App& app, const Console& console, int& exitCode) {
    auto opt = std::make_shared<AliasOptions>();
    CLI::App* cmd =
        app.add_subcommand("alias", "Add sample ids that play a sound already in an archive");
    cmd->footer(
        "Each NEW (a sample name of 1 to 1,023 bytes, or eight hex digits for that id)\n"
        "becomes an id that plays the sound of EXISTING (a sample name or id), with its\n"
        "attenuation and master volume. The sound is stored once, whatever the number\n"
        "of ids that play it, and stays while any of them is left; set, rename and\n"
        "remove then treat each id on its own. An id that is already there is\n"
        "refused, since the game keeps only one.\n\n"
        "  packwright alias Effects.tpa raptor_call raptor_call_far raptor_call_near");
    cmd->add_option("ARCHIVE", opt->archive, "TPA archive")->required();
    cmd->add_option("EXISTING", opt->existing, "Sample name or id of the sound to share")
        ->required();
    // Takes every positional after ARCHIVE and EXISTING. "alias a.tpa x y z" gives EXISTING x and
    // names y and z.
    cmd->add_option("NEW", opt->names, "New sample names")->required();
    cmd->callback([opt, &console, &exitCode] { exitCode = runAlias(*opt, console); });
}

// Registers list: an archive, an optional names file, and two flags that change what is printed.
void setupList(CLI::App& app, const Console& console, int& exitCode) {
    auto opt = std::make_shared<ListOptions>();
    CLI::App* cmd = app.add_subcommand("list", "Show the entries of a TPA archive");
    cmd->footer(
        "First the counts of identifiers, of the distinct sounds they play and of\n"
        "collision records, and the file's size. Then one row per identifier: index,\n"
        "sample id, its sound's offset and size, and the codec, rate, channels, bits,\n"
        "duration (seconds, from the decoded length) and caption flag of its header;\n"
        "atten and volume, the attenuation (dB per metre, > 0) and master volume (dB,\n"
        "<= 0), which the game reads only from Effects.tpa and only for dinosaur\n"
        "vocals: the volume is the vocal's level, the attenuation its fall-off, and\n"
        "3.0103 / attenuation metres its 3D minimum distance; shared, the other\n"
        "identifiers that play the same sound (- when none).\n"
        "Names come from the listing beside the archive (sounds.tpa ->\n"
        "sounds_SampleIDs.txt) or from --names FILE (that listing, or plain names one\n"
        "per line), matched by sample id; the id of \"missing\" is \"missing\"; an\n"
        "identifier without a name shows its id.\n"
        "--collisions shows the collision records instead: the two sound materials\n"
        "(named from sounds_Materials.txt beside the archive, one name a line, and the\n"
        "engine's TERRAIN, WATER, BULLET and Anne; else their hash), the flags, the\n"
        "minimum delay between impacts in seconds, and per sound (impact 1, impact 2,\n"
        "slide) its transfer: volume and pitch as max min slope intercept, the\n"
        "attenuation and the minimum velocity. --json holds all of it.\n\n"
        "  packwright list sounds/sounds.tpa\n"
        "  packwright list Effects.tpa --collisions\n"
        "  packwright list sounds.tpa --names names.txt --json");
    cmd->add_option("ARCHIVE", opt->archive, "TPA archive")->required();
    // Stored only when given; otherwise the field keeps its initial value and the run uses the
    // listing beside the archive, as the footer says.
    cmd->add_option("--names", opt->names, "Names to match to the entries' ids")->type_name("FILE");
    cmd->add_flag("--json", opt->json, "Print one JSON object");
    cmd->add_flag("--collisions", opt->collisions, "Show the collision records");
    cmd->callback([opt, &console, &exitCode] { exitCode = runList(*opt, console); });
}

// Registers verify. Its exit code carries the verdict the footer describes, so a script can chain
// on it, as in "&& echo ready".
void setupVerify(CLI::App& app, const Console& console, int& exitCode) {
    auto opt = std::make_shared<VerifyOptions>();
    CLI::App* cmd = app.add_subcommand("verify", "Check a TPA archive before shipping it");
    cmd->footer(
        "Checks the archive as the game loads and plays it. A problem is what the\n"
        "game's loader refuses or asserts on, or what hangs, crashes or plays wrong:\n"
        "another version, tables or sounds outside the file, a repeated sample id,\n"
        "attenuation below 0 or master volume above 0, a sound's header, codec,\n"
        "channels, bits, rate, data or captions, collision records that play a sound\n"
        "the archive lacks. One line each on stderr, as \"ARCHIVE: code: what is\n"
        "wrong\". What the game accepts but may surprise (gaps, shared sounds, no\n"
        "placeholder, and for Effects.tpa stereo sounds and attenuation 0) is a note,\n"
        "as \"ARCHIVE: note: code: ...\". Then a count on stdout; exit 0 when there is\n"
        "no problem, 1 otherwise. --json prints one object with the problems and notes\n"
        "instead; -q prints only those. Names in the listing beside the archive that\n"
        "no entry has are warnings.\n\n"
        "  packwright verify sounds/sounds.tpa\n"
        "  packwright -q verify sounds/sounds.tpa && echo ready\n"
        "  packwright verify sounds/sounds.tpa --json");
    cmd->add_option("ARCHIVE", opt->archive, "TPA archive")->required();
    // Without the flag, opt->json stays false, the default VerifyOptions gives it.
    cmd->add_flag("--json", opt->json, "Print one JSON object: archive, ok, problems, notes");
    cmd->callback([opt, &console, &exitCode] { exitCode = runVerify(*opt, console); });
}

// Registers extract: an archive, optional entries, an output folder or "-", and flags for names,
// overwriting, the placeholder and WAV output.
void setupExtract(CLI::App& app, const Console& console, int& exitCode) {
    auto opt = std::make_shared<ExtractOptions>();
    CLI::App* cmd =
        app.add_subcommand("extract", "Write entries of a TPA archive as CAU (or WAV) files");
    cmd->footer(
        "Each entry becomes NAME.cau in DIR (default: the current folder), named as\n"
        "`list` names it. An entry without a known name is written as 0x and its\n"
        "sample id (0x43B9FE3C.cau), a name that `pack` and `add` turn back into that\n"
        "id. The placeholder (the id of \"missing\"), when it is the built-in sound,\n"
        "is left out unless --placeholder or it is asked for by name.\n"
        "Give names or ids (eight hex digits) to write only those entries; with\n"
        "-o - the one entry asked for goes to standard output. --wav writes playable\n"
        "WAV files instead, as cau2wav does.\n"
        "A listed name with a path separator, a drive letter, \"..\", a control\n"
        "character, or no characters, a name Windows cannot hold (<>\"|?*, a trailing\n"
        "dot or space, CON, PRN, AUX, NUL, COM1-9, LPT1-9), and the second of two\n"
        "names that differ only in case are written under the entry's id with a\n"
        "warning, so nothing is written outside DIR and no entry is left out.\n"
        "Existing files are kept unless --force.\n"
        "Extracting the whole archive writes each sound once, under its first id's\n"
        "name, and manifest.txt: every id with its file and floats, the placeholder\n"
        "and the collision records. Edit it and `pack` the folder to get the archive\n"
        "back as edited. A placeholder that is not the built-in sound is written too.\n\n"
        "  packwright extract sounds.tpa -o unpacked/\n"
        "  packwright extract sounds.tpa door 43B9FE3C -o unpacked/\n"
        "  packwright extract sounds.tpa door --wav -o - | play -t wav -");
    cmd->add_option("ARCHIVE", opt->archive, "TPA archive")->required();
    // Not required, so "extract sounds.tpa" leaves entries empty, which the help treats as every
    // entry.
    cmd->add_option("ENTRY", opt->entries, "Entries to write, by name or id (default: all)");
    cmd->add_option("-o,--output", opt->dir,
                    "Folder to write into, made when missing; - for standard output")
        ->type_name("DIR");
    cmd->add_option("--names", opt->names, "Names to match to the entries' ids")->type_name("FILE");
    cmd->add_flag("--force", opt->force, "Replace existing files");
    cmd->add_flag("--placeholder", opt->placeholder, "Write entry 0 too, as missing.cau");
    cmd->add_flag("--wav", opt->wav, "Write WAV files instead of CAU files");
    cmd->callback([opt, &console, &exitCode] { exitCode = runExtract(*opt, console); });
}

// Registers info: one CAU or WAV file, and --json.
void setupInfo(CLI::App& app, const Console& console, int& exitCode) {
    auto opt = std::make_shared<InfoOptions>();
    CLI::App* cmd = app.add_subcommand("info", "Describe a CAU sound or a WAV file");
    cmd->footer(
        "For a CAU file: its header fields, its caption lines with the time each is\n"
        "shown (the line tag counts fifths of a second), and its playing time.\n"
        "For a WAV file: what the converter finds and what wav2cau would do with it:\n"
        "copy it as it is, make it game-ready (saying what changes), or refuse it\n"
        "(saying why); exit 1 for a WAV that would not convert.\n\n"
        "  packwright info door.cau\n"
        "  packwright info door.wav --json");
    cmd->add_option("FILE", opt->file, "CAU or WAV file")->required();
    cmd->add_flag("--json", opt->json, "Print one JSON object");
    cmd->callback([opt, &console, &exitCode] { exitCode = runInfo(*opt, console); });
}

// Registers cau2wav: one CAU file, an optional output path, and --force for overwriting the
// default output beside it.
void setupCau2Wav(CLI::App& app, const Console& console, int& exitCode) {
    auto opt = std::make_shared<Cau2WavOptions>();
    CLI::App* cmd = app.add_subcommand("cau2wav", "Turn a CAU sound back into a WAV file");
    cmd->footer(
        "PCM becomes a plain 44-byte-header WAV; IMA ADPCM a WAV of format 0x11 with\n"
        "its fact chunk. The sample data are copied unchanged, so wav2cau of the result\n"
        "gives back the same CAU data (captions are not carried over).\n"
        "door.cau becomes door.wav beside it; an existing file there is kept unless\n"
        "--force. A file named with -o is replaced, unless it is the CAU file itself.\n\n"
        "  packwright cau2wav door.cau\n"
        "  packwright cau2wav door.cau -o /tmp/listen.wav");
    cmd->add_option("CAU", opt->cau, "CAU sound")->required();
    cmd->add_option("-o,--output", opt->out, "Write the WAV file here (- writes stdout)")
        ->type_name("OUT");
    cmd->add_flag("--force", opt->force, "Replace an existing WAV beside the CAU file");
    cmd->callback([opt, &console, &exitCode] { exitCode = runCau2Wav(*opt, console); });
}

// Registers hash: one or more names and no other options.
void setupHash(CLI::App& app, const Console& console, int& exitCode) {
    auto opt = std::make_shared<HashOptions>();
    CLI::App* cmd = app.add_subcommand("hash", "Print the sample id of each name");
    cmd->footer(
        "The id by which the game finds a sound: the CRC-32 of the name with A-Z\n"
        "lower-cased and '\\' taken as '/'. Give the sample name, the CAU file's\n"
        "name without \".cau\". A name the game cannot hash is warned about: empty or\n"
        "over 1,023 bytes (the game copies it into 1,024 bytes), or with bytes of 0x80\n"
        "or more (which the game lower-cases in a way C leaves undefined).\n\n"
        "  packwright hash missing Door_Open 'Sounds\\Door'");
    cmd->add_option("NAME", opt->names, "Sample names")->required();
    cmd->callback([opt, &console, &exitCode] { exitCode = runHash(*opt, console); });
}

// Registers names: an archive, one or more sources, an optional listing path, the shortest run
// length and --force.
void setupNames(CLI::App& app, const Console& console, int& exitCode) {
    auto opt = std::make_shared<NamesOptions>();
    CLI::App* cmd = app.add_subcommand(
        "names", "Recover the sample names of an archive from the files that use them");
    cmd->footer(
        "The game finds a sound by the id of a name spelled out in its level files and\n"
        "scripts. This reads each SOURCE (a file, or a folder with everything under it)\n"
        "as bytes, takes every run of printable characters at least --min long, and\n"
        "tries against the archive's ids: the run; its pieces cut at '/', '\\', ':',\n"
        "'\"' and spaces; each word (cut at spaces, ':' and '\"') with the paths inside\n"
        "it; each field between ':' and '\"'; and each of those without a trailing\n"
        ".wav or .cau. The archive itself is not scanned.\n"
        "Matched names are written as a listing in entry order, beside the archive\n"
        "(sounds.tpa -> sounds_SampleIDs.txt) unless -o; an existing listing is kept\n"
        "unless --force. list, extract and the other commands then use it.\n"
        "An archive with collision records also gets the names of their sound\n"
        "materials, found the same way or the engine's own (TERRAIN, WATER, BULLET,\n"
        "Anne), one a line in sounds_Materials.txt beside the listing, which\n"
        "list --collisions reads; it too is kept unless --force.\n"
        "An id found with more than one name is shown with every name and its count;\n"
        "the name found most often is chosen, and a tie is left unnamed for you to\n"
        "settle by hand. Exit 1 when no name is found or a source cannot be read.\n\n"
        "  packwright names sounds.tpa levels/\n"
        "  packwright names sounds.tpa levels/ scripts/ -o sounds_guess.txt");
    cmd->add_option("ARCHIVE", opt->archive, "TPA archive")->required();
    // A required vector positional: every argument after ARCHIVE is a source, and at least one is
    // needed.
    cmd->add_option("SOURCE", opt->sources, "Files and folders to search for names")->required();
    cmd->add_option("-o,--output", opt->out, "Write the listing here")->type_name("LISTING");
    // CLI::Range refuses, at parse time, any value below 1 or above pw::kMaxScannedName. size_t{1}
    // gives the lower bound the same type as the upper, which the range template needs.
    // capture_default_str records the field's starting value so the help shows it.
    cmd->add_option("--min", opt->minRun, "Shortest run of printable characters taken")
        ->type_name("N")
        ->check(CLI::Range(size_t{1}, pw::kMaxScannedName))
        ->capture_default_str();
    cmd->add_flag("--force", opt->force, "Replace an existing listing");
    cmd->callback([opt, &console, &exitCode] { exitCode = runNames(*opt, console); });
}

}  // namespace pwcli

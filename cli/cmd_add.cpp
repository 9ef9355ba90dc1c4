#include "cmd_add.h"

#include "archive_edit.h"
#include "cmd_wav2cau.h"
#include "convert.h"
#include "file_io.h"
#include "not_converted.h"
#include "paths.h"
#include "platform.h"
#include "sample_names.h"

namespace pwcli {

namespace {
// CAU files converted from WAV inputs, beside the archive, gone when the run ends.
struct Scratch {
    std::vector<std::string> paths;
    ~Scratch() {
        for (const std::string& p : paths) pw::removeFile(p);
    }
};
}  // namespace

int runAdd(const AddOptions& opt, const Console& console) {
    std::string caption;
    pw::CaptionTiming timing;
    if (int code = loadCaption(opt.captions, "add", console, caption, timing); code != kExitOk)
        return code;
    pw::EditableArchive a;
    if (!openArchiveForEdit(opt.archive, console, a)) return kExitFailed;

    Scratch scratch;
    std::string done;
    for (const std::string& file : opt.files) {
        const std::string fileName = pw::fileNameOf(file);
        const bool wav = pw::endsWithNoCase(fileName, ".wav");
        if (!wav && !pw::endsWithNoCase(fileName, ".cau")) {
            console.error(file + ": add takes CAU files (NAME.cau) and WAV files (NAME.wav)");
            console.error("add: " + opt.archive + " is unchanged");
            return kExitFailed;
        }
        const std::string name = fileName.substr(0, fileName.size() - 4);
        std::string cau = file;
        if (wav) {
            cau = pw::temporaryPathBeside(opt.archive);
            scratch.paths.push_back(cau);
            pw::ConvertResult r =
                convertWav(file, cau, caption, convertOptions(opt.adpcm, opt.exact, opt.mono),
                           timing, console);
            if (!r.written()) {
                reportNotConverted(console, file, r);
                console.error("add: " + opt.archive + " is unchanged");
                return kExitFailed;
            }
            reportConverted(console, file, r);
        }
        const bool existed = a.find(pw::sampleIdOfName(name)) != pw::EditableArchive::npos;
        // A converted file is named by its WAV.
        if (pw::Status s = pw::addCau(a, cau, file, name, opt.replace); !s.ok()) {
            console.error("add: " + s.error);
            console.error("add: " + opt.archive + " is unchanged");
            return kExitFailed;
        }
        done += (done.empty() ? "" : ", ") + std::string(existed ? "replaced " : "added ") + name;
    }
    return commitEdit(a, done, console);
}

}  // namespace pwcli

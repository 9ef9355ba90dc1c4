// Each subcommand's options and help, declared on the app. CLI11 is compiled
// here and in main.cpp only; the command files just take an options struct.
#include "commands.h"

#include <CLI/CLI.hpp>
#include <memory>

#include "cmd_add.h"
#include "cmd_adpcm.h"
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

void addCaptionOptions(CLI::App* cmd, CaptionOptions& opt) {
    auto* caption = cmd->add_option("--caption", opt.caption,
                                    "Caption text; line breaks may be CR LF, CR or LF");
    auto* captionFile = cmd->add_option("--caption-file", opt.captionFile,
                                        "Read the caption text from FILE (- reads stdin)")
                            ->type_name("FILE");
    caption->excludes(captionFile);
    cmd->add_flag("--ascii", opt.ascii,
                  "Replace typographic characters with ASCII and tabs with spaces");
    auto* times = cmd->add_option("--caption-times", opt.captionTimes,
                                  "Seconds each caption line is shown, one per line (stored\n"
                                  "in fifths of a second, rounded)")
                      ->type_name("T1,T2,...");
    auto* fit = cmd->add_flag("--caption-fit", opt.captionFit,
                              "Spread the lines over the sound's length by their\n"
                              "characters, at least 1 s each");
    times->excludes(fit);
}

void addReadyFlags(CLI::App* cmd, bool& exact, bool& mono) {
    auto* exactFlag =
        cmd->add_flag("--exact", exact, "Refuse every file the game cannot play as it stands");
    cmd->add_flag("--mono", mono, "Mix the sound down to one channel")->excludes(exactFlag);
}
}  // namespace

void setupWav2Cau(CLI::App& app, const Console& console, int& exitCode) {
    auto opt = std::make_shared<Wav2CauOptions>();
    CLI::App* cmd = app.add_subcommand("wav2cau", "Convert WAV files into CAU sounds beside them");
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
    cmd->add_option("WAV", opt->wavs, "WAV files to convert")->required();
    addCaptionOptions(cmd, opt->captions);
    cmd->add_option("-o,--output", opt->out,
                    "Write the CAU file here (one WAV only; - writes stdout)")
        ->type_name("OUT");
    cmd->add_flag("--adpcm", opt->adpcm, "Store the sound as IMA ADPCM, a quarter of the size");
    addReadyFlags(cmd, opt->exact, opt->mono);
    cmd->callback([opt, &console, &exitCode] { exitCode = runWav2Cau(*opt, console); });
}

void setupDir2Caus(CLI::App& app, const Console& console, int& exitCode) {
    auto opt = std::make_shared<Dir2CausOptions>();
    CLI::App* cmd =
        app.add_subcommand("dir2caus", "Convert every WAV file of a folder into CAU sounds");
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
    cmd->add_option("DIR", opt->dir, "Folder of WAV files")->required();
    cmd->add_flag("--adpcm", opt->adpcm, "Store every sound as IMA ADPCM");
    addReadyFlags(cmd, opt->exact, opt->mono);
    cmd->callback([opt, &console, &exitCode] { exitCode = runDir2Caus(*opt, console); });
}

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
    cmd->add_option("WAV", opt->wav, "WAV file to encode")->required();
    addReadyFlags(cmd, opt->exact, opt->mono);
    cmd->add_option("-o,--output", opt->out, "Write the IMA ADPCM WAV file here (- writes stdout)")
        ->type_name("OUT")
        ->required();
    cmd->callback([opt, &console, &exitCode] { exitCode = runAdpcm(*opt, console); });
}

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
        "packs to the same bytes everywhere. At least three CAU files are needed.\n"
        "Nothing is written when a file is not a CAU file, or when two files would\n"
        "share a sample id (missing.cau, names that differ only in case): the game\n"
        "keeps only one of them.\n\n"
        "  packwright pack sounds/ sounds.tpa   (sounds/sounds.tpa, sounds/sounds_SampleIDs.txt)\n"
        "  packwright pack sounds/ -o /mods/mod.tpa   (/mods/mod.tpa, /mods/mod_SampleIDs.txt)\n"
        "  packwright pack sounds/ mod.tpa -o /mods/");
    cmd->add_option("DIR", opt->dir, "Folder of CAU files")->required();
    cmd->add_option("NAME", opt->name, "Archive file name, written into DIR");
    cmd->add_option("-o,--output", opt->out,
                    "Write the archive here instead (a path, or a folder for NAME)")
        ->type_name("PATH");
    cmd->add_option("--placeholder", opt->placeholder,
                    "CAU file whose first 36 bytes head the placeholder entry\n"
                    "(default: missing.cau beside this program or, installed,\n"
                    "in share/packwright under the install's prefix)")
        ->type_name("FILE");
    cmd->callback([opt, &console, &exitCode] { exitCode = runPack(*opt, console); });
}

void setupAdd(CLI::App& app, const Console& console, int& exitCode) {
    auto opt = std::make_shared<AddOptions>();
    CLI::App* cmd = app.add_subcommand("add", "Add or replace sounds in a TPA archive");
    cmd->footer(
        "Each FILE is a CAU file (NAME.cau) or a WAV file (NAME.wav), converted as\n"
        "wav2cau converts it, with the same caption options, --adpcm, --exact and\n"
        "--mono.\n" +
        std::string(kGameReadyHelp) +
        "NAME is its sample name; 0x and eight hex digits is that id. A sound whose id\n"
        "is in the archive already is replaced in its place only with --replace;\n"
        "entry 0, the placeholder, never is. Every other entry keeps its id and bytes.\n"
        "The new archive is written beside the old one and takes its place only when\n"
        "complete; the listing beside it (sounds_SampleIDs.txt) is updated too.\n\n"
        "  packwright add sounds.tpa door.cau wind.wav\n"
        "  packwright add sounds.tpa --replace 0x43B9FE3C.cau\n"
        "  packwright add sounds.tpa --adpcm --caption \"Who's there?\" voice.wav");
    cmd->add_option("ARCHIVE", opt->archive, "TPA archive")->required();
    cmd->add_option("FILE", opt->files, "CAU or WAV files")->required();
    cmd->add_flag("--replace", opt->replace, "Replace sounds whose id is already there");
    addCaptionOptions(cmd, opt->captions);
    cmd->add_flag("--adpcm", opt->adpcm, "Store WAV sounds as IMA ADPCM, a quarter of the size");
    addReadyFlags(cmd, opt->exact, opt->mono);
    cmd->callback([opt, &console, &exitCode] { exitCode = runAdd(*opt, console); });
}

void setupRemove(CLI::App& app, const Console& console, int& exitCode) {
    auto opt = std::make_shared<RemoveOptions>();
    CLI::App* cmd = app.add_subcommand("remove", "Remove sounds from a TPA archive");
    cmd->footer(
        "Each ENTRY is a sample name (as the listing names it) or a sample id, eight\n"
        "hex digits with or without 0x. Entry 0, the placeholder, cannot be removed.\n"
        "Every other entry keeps its id and bytes; the listing is updated too.\n\n"
        "  packwright remove sounds.tpa door 43B9FE3C");
    cmd->add_option("ARCHIVE", opt->archive, "TPA archive")->required();
    cmd->add_option("ENTRY", opt->entries, "Sample names or ids")->required();
    cmd->callback([opt, &console, &exitCode] { exitCode = runRemove(*opt, console); });
}

void setupRename(CLI::App& app, const Console& console, int& exitCode) {
    auto opt = std::make_shared<RenameOptions>();
    CLI::App* cmd = app.add_subcommand("rename", "Give a sound of a TPA archive a new name");
    cmd->footer(
        "The entry OLD (a sample name or id) gets the sample id of NEW; its data are\n"
        "unchanged. NEW as eight hex digits (or 0x and eight) is that id as it stands.\n"
        "An id that another entry has is refused, since the game keeps only one.\n\n"
        "  packwright rename sounds.tpa 0x43B9FE3C door_creak");
    cmd->add_option("ARCHIVE", opt->archive, "TPA archive")->required();
    cmd->add_option("OLD", opt->from, "Sample name or id of the entry")->required();
    cmd->add_option("NEW", opt->to, "Its new sample name")->required();
    cmd->callback([opt, &console, &exitCode] { exitCode = runRename(*opt, console); });
}

void setupList(CLI::App& app, const Console& console, int& exitCode) {
    auto opt = std::make_shared<ListOptions>();
    CLI::App* cmd = app.add_subcommand("list", "Show the entries of a TPA archive");
    cmd->footer(
        "One row per entry: index, sample id, offset, size, and the codec, rate,\n"
        "channels, bits, duration (seconds, from the decoded length) and caption flag\n"
        "of its header. Names come from the listing beside the archive (sounds.tpa ->\n"
        "sounds_SampleIDs.txt) or from --names FILE (that listing, or plain names one\n"
        "per line), matched by sample id; entry 0 is \"missing\"; an entry without a\n"
        "name shows its id.\n\n"
        "  packwright list sounds/sounds.tpa\n"
        "  packwright list sounds.tpa --names names.txt --json");
    cmd->add_option("ARCHIVE", opt->archive, "TPA archive")->required();
    cmd->add_option("--names", opt->names, "Names to match to the entries' ids")->type_name("FILE");
    cmd->add_flag("--json", opt->json, "Print one JSON object");
    cmd->callback([opt, &console, &exitCode] { exitCode = runList(*opt, console); });
}

void setupVerify(CLI::App& app, const Console& console, int& exitCode) {
    auto opt = std::make_shared<VerifyOptions>();
    CLI::App* cmd = app.add_subcommand("verify", "Check a TPA archive before shipping it");
    cmd->footer(
        "Checks the header and index (constants, counts, every entry inside the file,\n"
        "data in entry order without gaps or overlaps, the placeholder entry) and what\n"
        "the game needs to play each sound (header magic and version, codec, channels,\n"
        "bits, header length, captions and whether the game can show their lines,\n"
        "sample ids unique). One line per problem on stderr, as \"ARCHIVE: code:\n"
        "what is wrong\", then a count on stdout; exit 0 when there is none, 1\n"
        "otherwise. --json prints one object with the problems instead; -q prints\n"
        "only the problems. Names in the listing beside the archive that no entry\n"
        "has are warnings.\n\n"
        "  packwright verify sounds/sounds.tpa\n"
        "  packwright -q verify sounds/sounds.tpa && echo ready\n"
        "  packwright verify sounds/sounds.tpa --json");
    cmd->add_option("ARCHIVE", opt->archive, "TPA archive")->required();
    cmd->add_flag("--json", opt->json, "Print one JSON object: archive, ok, problems");
    cmd->callback([opt, &console, &exitCode] { exitCode = runVerify(*opt, console); });
}

void setupExtract(CLI::App& app, const Console& console, int& exitCode) {
    auto opt = std::make_shared<ExtractOptions>();
    CLI::App* cmd =
        app.add_subcommand("extract", "Write entries of a TPA archive as CAU (or WAV) files");
    cmd->footer(
        "Each entry becomes NAME.cau in DIR (default: the current folder), named as\n"
        "`list` names it. An entry without a known name is written as 0x and its\n"
        "sample id (0x43B9FE3C.cau), a name that `pack` and `add` turn back into that\n"
        "id. Entry 0, the placeholder every archive makes for itself, is left out\n"
        "unless --placeholder or it is asked for by name.\n"
        "Give names or ids (eight hex digits) to write only those entries; with\n"
        "-o - the one entry asked for goes to standard output. --wav writes playable\n"
        "WAV files instead, as cau2wav does.\n"
        "A listed name with a path separator, a drive letter, \"..\", a control\n"
        "character, or no characters, a name Windows cannot hold (<>\"|?*, a trailing\n"
        "dot or space, CON, PRN, AUX, NUL, COM1-9, LPT1-9), and the second of two\n"
        "names that differ only in case are written under the entry's id with a\n"
        "warning, so nothing is written outside DIR and no entry is left out.\n"
        "Existing files are kept unless --force.\n\n"
        "  packwright extract sounds.tpa -o unpacked/\n"
        "  packwright extract sounds.tpa door 43B9FE3C -o unpacked/\n"
        "  packwright extract sounds.tpa door --wav -o - | play -t wav -");
    cmd->add_option("ARCHIVE", opt->archive, "TPA archive")->required();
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

void setupHash(CLI::App& app, const Console& console, int& exitCode) {
    auto opt = std::make_shared<HashOptions>();
    CLI::App* cmd = app.add_subcommand("hash", "Print the sample id of each name");
    cmd->footer(
        "The id by which the game finds a sound: the CRC-32 of the name with A-Z\n"
        "lower-cased and '\\' taken as '/'. Give the sample name, the CAU file's\n"
        "name without \".cau\".\n\n"
        "  packwright hash missing Door_Open 'Sounds\\Door'");
    cmd->add_option("NAME", opt->names, "Sample names")->required();
    cmd->callback([opt, &console, &exitCode] { exitCode = runHash(*opt, console); });
}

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
        "An id found with more than one name is shown with every name and its count;\n"
        "the name found most often is chosen, and a tie is left unnamed for you to\n"
        "settle by hand. Exit 1 when no name is found or a source cannot be read.\n\n"
        "  packwright names sounds.tpa levels/\n"
        "  packwright names sounds.tpa levels/ scripts/ -o sounds_guess.txt");
    cmd->add_option("ARCHIVE", opt->archive, "TPA archive")->required();
    cmd->add_option("SOURCE", opt->sources, "Files and folders to search for names")->required();
    cmd->add_option("-o,--output", opt->out, "Write the listing here")->type_name("LISTING");
    cmd->add_option("--min", opt->minRun, "Shortest run of printable characters taken")
        ->type_name("N")
        ->check(CLI::Range(size_t{1}, pw::kMaxScannedName))
        ->capture_default_str();
    cmd->add_flag("--force", opt->force, "Replace an existing listing");
    cmd->callback([opt, &console, &exitCode] { exitCode = runNames(*opt, console); });
}

}  // namespace pwcli

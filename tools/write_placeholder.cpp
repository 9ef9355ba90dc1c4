// Writes the built-in placeholder sound as missing.cau, the file whose header
// every archive copies into its entry 0.
#include <cstdio>

#include "placeholder.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_placeholder OUT.cau\n");
        return 2;
    }
    std::FILE* f = std::fopen(argv[1], "wb");
    const auto& img = pw::placeholderImage();
    bool ok = f && std::fwrite(img.data(), 1, img.size(), f) == img.size();
    if (f && std::fclose(f) != 0) ok = false;
    if (!ok) {
        std::fprintf(stderr, "write_placeholder: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}

// bitmaps.cpp: the bitmap set named by bitmaps.def.
#include "pictures/bitmaps.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "vga/vga.h"

uint8_t* wallTextures[kWallTextures + 1];
PcxImage pcxImage;

namespace {

constexpr int kNameBuffer = 80;
// The name, its four-character extension and the NUL fit the 80-character buffers.
constexpr int kNameMax = 75;
constexpr size_t kPaletteBuffer = 1024;
constexpr size_t kPaletteBytes = 768;
constexpr uint32_t kTitleMs = 1500;
// The 18 names must lie within the first 64 KiB of bitmaps.def: a file that
// never ends (or a huge one of blanks) stops the start instead of stalling it.
constexpr uint32_t kDefBytesMax = 65536;

uint32_t defBytesRead = 0;

// The names bitmaps.def gives: the palette, the title, textures 1 to 16.
constexpr int kDefNames = 2 + kWallTextures;
char names[kDefNames][kNameBuffer];

uint8_t paletteBuffer[kPaletteBuffer];

// The next character of bitmaps.def; past kDefBytesMax the program ends.
int NextChar(FILE* file, const char* defName) {
    const int c = std::fgetc(file);
    if (c != EOF && ++defBytesRead > kDefBytesMax) {
        SetTextMode();
        std::fprintf(stderr, "\nbitmaps.def file '%s' is too long (more than %u bytes)!\n",
                     PrintableText(defName).c_str(), static_cast<unsigned>(kDefBytesMax));
        Sys_Exit(1);
    }
    return c;
}

// Reads the next white-space separated name into `name`, as "%s" does: false,
// `name` untouched, when none is left. A name too long for the buffers ends
// the program.
bool ReadName(FILE* file, const char* defName, char* name) {
    int c = NextChar(file, defName);
    while (c != EOF && std::isspace(c)) {
        c = NextChar(file, defName);
    }
    if (c == EOF) {
        return false;
    }
    char text[kNameMax + 1];
    int length = 0;
    while (c != EOF && !std::isspace(c)) {
        if (length == kNameMax) {
            SetTextMode();
            std::fprintf(stderr, "\nName longer than %d characters in bitmaps.def file '%s'!\n",
                         kNameMax, PrintableText(defName).c_str());
            Sys_Exit(1);
        }
        text[length++] = static_cast<char>(c);
        c = NextChar(file, defName);
    }
    std::memcpy(name, text, static_cast<size_t>(length));
    name[length] = '\0';
    return true;
}

// The palette's, the title's and the 16 textures' names, all of them before
// any is used (a name too long ends the program before anything shows). A
// file that names fewer leaves the last name read in every missing place
// (and an empty name where none was read at all).
void ReadNames(FILE* file, const char* defName) {
    for (int count = 0; count < kDefNames; ++count) {
        if (!ReadName(file, defName, names[count])) {
            if (count == 0) {
                names[0][0] = '\0';
            } else {
                std::memcpy(names[count], names[count - 1], kNameBuffer);
            }
        }
    }
}

void ShowTitle(const char* fileName) {
    if (LoadPcx(fileName, &pcxImage) != kPcxLoaded) {
        return; // no title: nothing shown, nothing said, no wait
    }
    std::memcpy(VideoMemory, pcxImage.pixels, pcxImage.size);
    FarFree(pcxImage.pixels);
    pcxImage.pixels = nullptr;
    Sys_Delay(kTitleMs);
}

uint8_t* LoadTexture(const char* fileName) {
    const PcxResult result = LoadPcx(fileName, &pcxImage);
    if (result != kPcxLoaded) {
        SetTextMode();
        std::printf("\nLoad PCX file '%s' failed! (code %d)\n", PrintableText(fileName).c_str(),
                    static_cast<int>(result));
        Sys_Exit(1);
    }
    // The renderer reads every texture as 64 columns of 64 texels.
    if (pcxImage.width != kTextureSide || pcxImage.height != kTextureSide) {
        SetTextMode();
        std::printf("\nWall texture '%s' is %d x %d pixels, not %d x %d!\n",
                    PrintableText(fileName).c_str(), pcxImage.width, pcxImage.height, kTextureSide,
                    kTextureSide);
        Sys_Exit(1);
    }
    if (TransposeBitmap(pcxImage.pixels, pcxImage.width, pcxImage.height) == 0) {
        SetTextMode();
        std::printf("\nUnable to transpose bitmap: %s\n", PrintableText(fileName).c_str());
        Sys_Exit(1);
    }
    uint8_t* texture = pcxImage.pixels;
    pcxImage.pixels = nullptr;
    return texture;
}

// "%s.pal" or "%s.pcx": ReadName has already refused names too long for the buffer.
void FormFileName(char* fileName, const char* name, const char* extension) {
    const size_t length = std::strlen(name);
    std::memcpy(fileName, name, length);
    std::memcpy(fileName + length, extension, std::strlen(extension) + 1);
}

} // namespace

void LoadBitmaps(const char* defName) {
    FILE* file = Sys_OpenFile(defName, "r");
    if (file == nullptr) {
        SetTextMode();
        std::fprintf(stderr, "\nCouldn't open bitmaps.def file '%s'!\n",
                     PrintableText(defName).c_str());
        Sys_Exit(1);
    }
    char fileName[kNameBuffer];
    defBytesRead = 0;
    ReadNames(file, defName);
    std::fclose(file);

    FormFileName(fileName, names[0], ".pal");
    LoadPalette(fileName, paletteBuffer);
    SetPalette(paletteBuffer);

    FormFileName(fileName, names[1], ".pcx");
    ShowTitle(fileName);

    for (int i = 1; i <= kWallTextures; ++i) {
        FormFileName(fileName, names[1 + i], ".pcx");
        wallTextures[i] = LoadTexture(fileName);
    }
}

void LoadPalette(const char* fileName, uint8_t* buffer) {
    FILE* file = Sys_OpenFile(fileName, "rb");
    if (file == nullptr) {
        SetTextMode();
        std::fprintf(stderr, "\nCouldn't open palette '%s'!\n", PrintableText(fileName).c_str());
        Sys_Exit(1);
    }
    const size_t count = std::fread(buffer, 1, kPaletteBuffer, file);
    std::fclose(file);
    // Every one of the 256 entries must be there; what follows them is ignored.
    if (count < kPaletteBytes) {
        SetTextMode();
        std::fprintf(stderr, "\nPalette '%s' holds %u bytes, not %u!\n",
                     PrintableText(fileName).c_str(), static_cast<unsigned>(count),
                     static_cast<unsigned>(kPaletteBytes));
        Sys_Exit(1);
    }
}

int16_t TransposeBitmap(uint8_t* bitmap, int16_t width, int16_t height) {
    const int32_t bytes = static_cast<int32_t>(width) * height;
    if (bytes <= 0) {
        return 0; // a request for no bytes fails, as FarAlloc's does
    }
    auto* copy = static_cast<uint8_t*>(FarAlloc(static_cast<uint32_t>(bytes)));
    if (copy == nullptr) {
        return 0;
    }
    std::memcpy(copy, bitmap, static_cast<size_t>(bytes));
    for (int32_t x = 0; x < width; ++x) {
        for (int32_t y = 0; y < height; ++y) {
            bitmap[x * height + y] = copy[y * width + x];
        }
    }
    FarFree(copy);
    return 1;
}

void ResetBitmaps() {
    for (auto& texture : wallTextures) {
        texture = nullptr;
    }
    pcxImage = PcxImage{};
    defBytesRead = 0;
    std::memset(names, 0, sizeof names);
}

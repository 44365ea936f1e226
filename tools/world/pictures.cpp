// pictures.cpp: the palette file, the title picture, the wall textures and
// bitmaps.def that names them, in the order the loader reads them. A picture
// of the user's own keeps the file name of the built-in one it replaces.
#include <string>

#include "art/art.h"
#include "world/files.h"

std::vector<std::pair<std::string, std::vector<uint8_t>>>
PictureFiles(const PictureChoice& choice) {
    const std::vector<uint8_t> palette = choice.palette.empty() ? MakePalette() : choice.palette;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    files.emplace_back("palette.pal", palette);
    const std::vector<uint8_t> title = choice.title.empty() ? MakeTitle() : choice.title;
    files.emplace_back("title.pcx",
                       EncodePcx(title.data(), kTitleWidth, kTitleHeight, palette.data()));
    std::string names = "palette\ntitle\n";
    for (int wall = 1; wall <= kWallTextures; ++wall) {
        const std::vector<uint8_t>& own = choice.textures[static_cast<size_t>(wall)];
        const std::vector<uint8_t> texture = own.empty() ? MakeTexture(wall) : own;
        const std::string name = TextureName(wall);
        files.emplace_back(name + ".pcx",
                           EncodePcx(texture.data(), kTexSide, kTexSide, palette.data()));
        names += name + "\n";
    }
    files.emplace_back("bitmaps.def", std::vector<uint8_t>(names.begin(), names.end()));
    return files;
}

bool WritePictures(const std::string& dir, const PictureChoice& choice) {
    for (const auto& [name, bytes] : PictureFiles(choice)) {
        if (!WriteFileBytes(dir + "/" + name, bytes)) {
            return false;
        }
    }
    return true;
}

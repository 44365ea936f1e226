// pictures.cpp: the palette file, the title picture, the wall textures and
// bitmaps.def that names them, in the order the loader reads them. A picture
// of the user's own keeps the file name of the built-in one it replaces.
#include <string>

#include "art/art.h"
#include "world/files.h"

bool WritePictures(const std::string& dir, const PictureChoice& choice) {
    const std::vector<uint8_t> palette = choice.palette.empty() ? MakePalette() : choice.palette;
    if (!WriteFileBytes(dir + "/palette.pal", palette)) {
        return false;
    }
    const std::vector<uint8_t> title = choice.title.empty() ? MakeTitle() : choice.title;
    if (!WriteFileBytes(dir + "/title.pcx",
                        EncodePcx(title.data(), kTitleWidth, kTitleHeight, palette.data()))) {
        return false;
    }
    std::string names = "palette\ntitle\n";
    for (int wall = 1; wall <= kWallTextures; ++wall) {
        const std::vector<uint8_t>& own = choice.textures[static_cast<size_t>(wall)];
        const std::vector<uint8_t> texture = own.empty() ? MakeTexture(wall) : own;
        const std::string name = TextureName(wall);
        if (!WriteFileBytes(dir + "/" + name + ".pcx",
                            EncodePcx(texture.data(), kTexSide, kTexSide, palette.data()))) {
            return false;
        }
        names += name + "\n";
    }
    return WriteFileBytes(dir + "/bitmaps.def", std::vector<uint8_t>(names.begin(), names.end()));
}

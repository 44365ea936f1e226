// pictures.cpp: the palette file, the title picture, the wall textures and
// bitmaps.def that names them, in the order the loader reads them.
#include <string>

#include "assets/art.h"
#include "assets/assets.h"

bool WritePictures(const std::string& dir) {
    const std::vector<uint8_t> palette = MakePalette();
    if (!WriteFileBytes(dir + "/palette.pal", palette)) {
        return false;
    }
    const std::vector<uint8_t> title = MakeTitle();
    if (!WriteFileBytes(dir + "/title.pcx",
                        EncodePcx(title.data(), kTitleWidth, kTitleHeight, palette.data()))) {
        return false;
    }
    std::string names = "palette\ntitle\n";
    for (int wall = 1; wall <= kWallTextures; ++wall) {
        const std::vector<uint8_t> texture = MakeTexture(wall);
        const std::string name = TextureName(wall);
        if (!WriteFileBytes(dir + "/" + name + ".pcx",
                            EncodePcx(texture.data(), kTexSide, kTexSide, palette.data()))) {
            return false;
        }
        names += name + "\n";
    }
    return WriteFileBytes(dir + "/bitmaps.def", std::vector<uint8_t>(names.begin(), names.end()));
}

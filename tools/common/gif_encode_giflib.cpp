// gif_encode_giflib.cpp: the GIF encoder of the native programs (gif_encode.h), giflib's.
#include <gif_lib.h>

#include <cerrno>
#include <cstring>

#include "common/gif_encode.h"

namespace {

// Turns palette-indexed frames into a GIF on the caller's stdio file, through giflib. The
// encoder's state is held in file-level variables, so one GIF can be under way at a time: open it,
// add frames, then close it. giflib hands its output to Write, which remembers the first write
// error so that Failed can give the system's reason in place of giflib's more general one. A
// failure while opening or adding a frame aborts the GIF, and a new open is then needed. The
// caller's file is flushed at the end but not closed.
GifFileType* gif = nullptr;
std::FILE* file = nullptr;
int writeError = 0; // errno of the first failed write

int Write(GifFileType*, const GifByteType* bytes, int count) {
    if (file == nullptr) {
        // Claiming that all bytes were written lets giflib finish its close without seeing an
        // error.
        return count; // dropped: see GifEncodeAbort
    }
    errno = 0;
    const size_t written = std::fwrite(bytes, 1, static_cast<size_t>(count), file);
    // Only the first failure is kept, since later ones may be mere consequences of it. errno is
    // cleared above, so a short write that sets none is reported as EIO.
    if (written != static_cast<size_t>(count) && writeError == 0) {
        writeError = errno != 0 ? errno : EIO;
    }
    return static_cast<int>(written);
}

// The reason of a failure: the failed write's, else giflib's.
bool Failed(int gifError, std::string* error) {
    *error = writeError != 0 ? std::strerror(writeError) : GifErrorString(gifError);
    return false;
}

// Returns a new map, which the caller must free, or null when memory runs out. Entry i comes from
// bytes 3i to 3i + 2 of `rgb`.
ColorMapObject* ColourMap(const uint8_t* rgb) {
    GifColorType colours[256];
    for (int i = 0; i < 256; ++i) {
        colours[i] = {rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]};
    }
    return GifMakeMapObject(256, colours);
}

// The loop for ever: the application extension NETSCAPE2.0 with a loop count of 0.
bool PutLoop() {
    static const GifByteType kName[] = "NETSCAPE2.0";
    static const GifByteType kLoop[] = {1, 0, 0};
    return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
           EGifPutExtensionBlock(gif, 11, kName) == GIF_OK &&
           EGifPutExtensionBlock(gif, 3, kLoop) == GIF_OK && EGifPutExtensionTrailer(gif) == GIF_OK;
}

} // namespace

bool GifEncodeOpen(std::FILE* out, int width, int height, const uint8_t* rgb, std::string* error) {
    // Drops a GIF still under way before its state is overwritten.
    GifEncodeAbort();
    file = out;
    writeError = 0;
    int gifError = 0;
    gif = EGifOpen(nullptr, Write, &gifError);
    if (gif == nullptr) {
        return Failed(gifError, error);
    }
    EGifSetGifVersion(gif, true);
    ColorMapObject* map = ColourMap(rgb);
    // The order is that of the file: the screen with its global colours first, then the loop
    // extension, before any frame.
    const bool head =
        map != nullptr && EGifPutScreenDesc(gif, width, height, 8, 0, map) == GIF_OK && PutLoop();
    GifFreeMapObject(map);
    if (!head) {
        // The error code is read before the abort, which closes `gif`.
        gifError = map == nullptr ? E_GIF_ERR_NOT_ENOUGH_MEM : gif->Error;
        GifEncodeAbort();
        return Failed(gifError, error);
    }
    return true;
}

bool GifEncodeFrame(const GifRect& rect, uint16_t delay, const uint8_t* pixels,
                    const uint8_t* localRgb, std::string* error) {
    if (gif == nullptr) {
        *error = "no GIF has begun";
        return false;
    }
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = delay;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    ColorMapObject* map = localRgb != nullptr ? ColourMap(localRgb) : nullptr;
    // Each step runs only if those before it succeeded. The control extension must come just
    // before the image it applies to, as it carries that frame's delay.
    bool written =
        (localRgb == nullptr || map != nullptr) &&
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_OK &&
        EGifPutImageDesc(gif, rect.left, rect.top, rect.width, rect.height, false, map) == GIF_OK;
    GifFreeMapObject(map);
    // giflib takes the rows as writable; it only reads them.
    auto* row = const_cast<GifPixelType*>(pixels);
    for (int y = 0; written && y < rect.height; ++y, row += rect.width) {
        written = EGifPutLine(gif, row, rect.width) == GIF_OK;
    }
    if (!written) {
        const int gifError =
            localRgb != nullptr && map == nullptr ? E_GIF_ERR_NOT_ENOUGH_MEM : gif->Error;
        GifEncodeAbort();
        return Failed(gifError, error);
    }
    return true;
}

bool GifEncodeClose(std::string* error) {
    if (gif == nullptr) {
        *error = "no GIF has begun";
        return false;
    }
    int gifError = 0;
    const bool closed = EGifCloseFile(gif, &gifError) == GIF_OK;
    gif = nullptr;
    // Bytes may still wait in stdio's buffer after giflib's close, so a full disk may show only at
    // this flush.
    const bool flushed = std::fflush(file) == 0;
    if (!flushed && writeError == 0) {
        writeError = errno != 0 ? errno : EIO;
    }
    file = nullptr;
    return closed && flushed ? true : Failed(closed ? 0 : gifError, error);
}

void GifEncodeAbort() {
    if (gif != nullptr) {
        int ignored = 0;
        // giflib's close writes the trailer: with no file to write to, nothing goes out.
        file = nullptr;
        EGifCloseFile(gif, &ignored);
    }
    gif = nullptr;
    file = nullptr;
}

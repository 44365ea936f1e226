// bundle_test.cpp: worlds as one file. raywalk-assets --bundle and --from give
// a set made by raywalk-assets back byte for byte, with the same bundle every
// time; raywalk-replay --world replays as --data does on the unpacked set and
// leaves nothing behind; every kind of bad bundle gets its message, status 1
// and writes nothing, in each program that opens one.
#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "art/art.h"
#include "common/dataset_hash.h"
#include "support.h"
#include "world/bundle.h"
#include "world/import.h"
#include "world/png_reader.h"

namespace fs = std::filesystem;

namespace {

using Members = std::vector<std::pair<std::string, std::string>>;

// A zip of MEMBERS in order, deflated, through libzip (not the maker's code).
void WriteZip(const std::string& path, const Members& members) {
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(archive, nullptr);
    for (const auto& [name, bytes] : members) {
        // The 0 leaves the buffer with the caller. libzip does not copy it and reads it at
        // zip_close, so MEMBERS must live until then; the loop binds references to the caller's
        // strings, not to copies.
        zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        // Without an overwrite flag libzip refuses a name that is already in the archive, which is
        // why the test of a member present twice has to edit the finished file.
        ASSERT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_RAW), 0) << name;
    }
    // The archive is written here, so errors in compressing or writing show up in this result.
    ASSERT_EQ(zip_close(archive), 0);
}

// Reads with the project's own zip reader and keeps the members in the order of the archive. The
// tests rely on that order: member 0 is world.txt and member 1 is world.json. Failures are EXPECTs
// because ASSERT cannot be used in a function that returns a value.
Members ReadZip(const std::string& path) {
    const std::string zip = ReadFile(path);
    std::vector<ZipMember> list;
    EXPECT_TRUE(ListZipMembers(zip, &list));
    Members members;
    for (size_t i = 0; i < list.size(); ++i) {
        std::string bytes;
        EXPECT_TRUE(ReadZipMember(zip, i, list[i].size, &bytes));
        members.emplace_back(list[i].name, bytes);
    }
    return members;
}

std::vector<std::string> Names(const Members& members) {
    std::vector<std::string> names;
    for (const auto& member : members) {
        names.push_back(member.first);
    }
    return names;
}

// Every regular file of DIR, by name.
std::map<std::string, std::string> Files(const std::string& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(dir)) {
        // A ".stamp" file is left out, so a directory that has one can equal one that has none.
        // Subdirectories are not entered.
        if (entry.is_regular_file() && entry.path().filename() != ".stamp") {
            files[entry.path().filename().string()] = ReadFile(entry.path().string());
        }
    }
    return files;
}

// Checks nothing itself, because callers expect different statuses: 0 for success, 1 for bad data
// and 2 for arguments that do not go together.
RunResult Assets(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    std::vector<std::string> argv = {RAYWALK_ASSETS};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv, ".", env);
}

// A walk that turns and steps past several walls.
constexpr const char* kWalk = "0 48\n40 c8 4d\n70 cd 48\n120 c8\n";

// WHERE names the world to walk in, as "--data DIR" or "--world FILE"; the "-" makes the program
// take kWalk from standard input. Every call with the same OUT writes the same file, so the frames
// are returned as a string that a later call cannot change. After a failed run the string may be
// stale or empty, but the EXPECT has already failed the test.
std::string Frames(const std::vector<std::string>& where, const ScratchDir& out,
                   const std::vector<std::string>& env = {}) {
    std::vector<std::string> argv = {RAYWALK_REPLAY};
    argv.insert(argv.end(), where.begin(), where.end());
    argv.insert(argv.end(), {"--frames", out / "frames", "-"});
    const RunResult run = RunProgram(argv, out.path(), env, kWalk);
    EXPECT_EQ(run.status, 0) << run.err;
    return ReadFile(out / "frames");
}

// A set of one's own: textures 1, 5 and 16 from pictures of the built-in set
// and the title from a screenshot, each turned into indices by the importer.
class OwnWorld : public ::testing::Test {
  protected:
    // Runs once for the whole suite: exports the built-in pictures as PNG files, then makes a set
    // from three of them and the screenshot. In the arguments / binds tighter than +, so "1=" is
    // put before the complete path.
    static void SetUpTestSuite() {
        pictures_ = new ScratchDir;
        set_ = new ScratchDir;
        ASSERT_EQ(Assets({"--export", RAYWALK_DATA_DIR, pictures_->path()}).status, 0);
        ASSERT_EQ(
            Assets({set_->path(), "--texture", "1=" + *pictures_ / "gold.png", "--texture",
                    "5=" + *pictures_ / "hedge.png", "--texture", "16=" + *pictures_ / "books.png",
                    "--title", RAYWALK_SOURCE_DIR "/docs/screenshot.png"})
                .status,
            0);
    }
    static void TearDownTestSuite() {
        delete pictures_;
        delete set_;
    }
    static ScratchDir* pictures_;
    // Shared by every test of the suite, so a test must not change it. The tests here read it and
    // write to scratch directories of their own.
    static ScratchDir* set_;
};
ScratchDir* OwnWorld::pictures_ = nullptr;
ScratchDir* OwnWorld::set_ = nullptr;

TEST_F(OwnWorld, TheBuiltInSetGoesThereAndBackByteForByte) {
    ScratchDir work;
    const RunResult made = Assets({"--bundle", RAYWALK_DATA_DIR, work / "default.raywalk"});
    ASSERT_EQ(made.status, 0) << made.err;
    // Nothing on standard error means the maker had no remark. For a set that differs from what
    // raywalk-assets makes it prints a note, as the test of the changed palette shows.
    EXPECT_EQ(made.err, "");
    // The built-in pictures and palette are left out.
    const Members members = ReadZip(work / "default.raywalk");
    EXPECT_EQ(Names(members), (std::vector<std::string>{"world.txt", "world.json"}));
    const RunResult back = Assets({work / "set", "--from", work / "default.raywalk"});
    ASSERT_EQ(back.status, 0) << back.err;
    // The maps hold names as well as contents, so a missing or an extra file fails the comparison
    // too.
    EXPECT_EQ(Files(work / "set"), Files(RAYWALK_DATA_DIR));
}

TEST_F(OwnWorld, OwnPicturesGoThereAndBackByteForByte) {
    ScratchDir work;
    const std::string bundle = work / "Gold Hall.raywalk";
    // No --name is given here: the world's name, checked below as "Gold Hall", comes from the file
    // name without its extension.
    ASSERT_EQ(Assets({"--bundle", set_->path(), bundle, "--author", "A. Walker", "--description",
                      "Gold, hedges and books"})
                  .status,
              0);
    const Members members = ReadZip(bundle);
    // Members have fixed names, whatever the source pictures were called: gold, hedge and books
    // come out as brick, moss and tech. The comparison also fixes their order.
    EXPECT_EQ(Names(members), (std::vector<std::string>{"world.txt", "world.json", "title.png",
                                                        "brick.png", "moss.png", "tech.png"}));
    // Each picture an indexed PNG holding the set's indices in the set's palette.
    IndexedImage brick;
    ASSERT_EQ(DecodeIndexedPng(reinterpret_cast<const uint8_t*>(members[3].second.data()),
                               members[3].second.size(), &brick),
              IndexedPngResult::kRead);
    EXPECT_EQ(brick.width, 64);
    EXPECT_EQ(brick.paletteRgb.size(), 768u);
    uint8_t rgb[3];
    PaletteRgb(MakePalette().data(), 200, rgb);
    // Colours take three bytes each, so the red of colour 200 is at 3 * 200 = 600.
    EXPECT_EQ(brick.paletteRgb[600], rgb[0]);

    const nlohmann::json info = nlohmann::json::parse(members[1].second);
    Sha256Digest digest{};
    std::string error;
    // The recorded digest is that of the data set the bundle unpacks to, not of the bundle file.
    ASSERT_TRUE(DataSetSha256(set_->path(), &digest, &error)) << error;
    EXPECT_EQ(info["sha256"], Sha256Hex(digest));
    EXPECT_EQ(info["name"], "Gold Hall");
    EXPECT_EQ(info["author"], "A. Walker");
    EXPECT_EQ(info["raywalk"], RAYWALK_TEST_VERSION);
    EXPECT_EQ(info["format"], 1);

    ASSERT_EQ(Assets({work / "set", "--from", bundle}).status, 0);
    EXPECT_EQ(Files(work / "set"), Files(set_->path()));

    // What the world is made of, unpacked: the pictures of its own and no
    // palette; made into members again, the bundle's own (as the page's
    // workshop makes them).
    std::vector<DataSetFile> files;
    BundleInfo unpacked;
    WorldContent content;
    ASSERT_TRUE(
        UnpackBundle("Gold Hall.raywalk", ReadFile(bundle), &files, &unpacked, &error, &content))
        << error;
    EXPECT_TRUE(content.palette.empty());
    for (size_t k = 0; k < content.pictures.size(); ++k) {
        // Entry 0 is the title and entry k is texture k. An empty entry stands for the built-in
        // picture.
        const bool own = k == 0 || k == 1 || k == 5 || k == 16;
        EXPECT_EQ(content.pictures[k].empty(), !own) << k;
    }
    std::vector<DataSetFile> builtIn;
    ASSERT_TRUE(BuiltInDataSetFiles(&builtIn, &error)) << error;
    BundleInfo again = unpacked;
    const std::vector<DataSetFile> made =
        BundleMembers(content, members[0].second, builtIn, &again);
    Members remade;
    for (const DataSetFile& member : made) {
        remade.emplace_back(member.name, member.bytes);
    }
    // Compares names, bytes and order, world.json included, so the description has to come out the
    // same as well.
    EXPECT_EQ(remade, members);

    // The same bundle from another place, at another time, in another time zone;
    // nothing of the maker's machine inside.
    ScratchDir elsewhere;
    for (const auto& [name, bytes] : Files(set_->path())) {
        WriteFile(elsewhere / name, bytes);
    }
    // --name is needed this time because the file name would give "again", and a different name in
    // world.json would make the bundles differ.
    ASSERT_EQ(Assets({"--bundle", elsewhere.path(), work / "again.raywalk", "--name", "Gold Hall",
                      "--author", "A. Walker", "--description", "Gold, hedges and books"},
                     {"TZ=Asia/Tokyo"})
                  .status,
              0);
    EXPECT_EQ(ReadFile(work / "again.raywalk"), ReadFile(bundle));
    for (const auto& [name, bytes] : members) {
        EXPECT_EQ(bytes.find(set_->path()), std::string::npos) << name;
        EXPECT_EQ(bytes.find("/tmp"), std::string::npos) << name;
    }
}

TEST_F(OwnWorld, ReplaysOnTheWorldAsOnItsSetAndLeavesNothingBehind) {
    ScratchDir work;
    const std::string bundle = work / "own.raywalk";
    ASSERT_EQ(Assets({"--bundle", set_->path(), bundle}).status, 0);
    ScratchDir out, tmp;
    const std::string own = Frames({"--data", set_->path()}, out);
    // TMPDIR points at an empty directory of the test's own, so that anything the program unpacks
    // there and forgets is found by the check at the end.
    EXPECT_EQ(Frames({"--world", bundle}, out, {"TMPDIR=" + tmp.path()}), own);
    // Shows that the walk does see the set's own pictures. If both sets gave the same frames, the
    // equality above would prove nothing.
    EXPECT_NE(own, Frames({"--data", RAYWALK_DATA_DIR}, out));
    EXPECT_TRUE(fs::is_empty(tmp.path())) << "the unpacked world was left in " << tmp.path();
}

// A palette of one's own travels with the world, and the built-in pictures are
// shown in it. A set made by hand is not one raywalk-assets would make (its
// PCX files keep the built-in colour table): the maker says so.
TEST(Bundle, CarriesAPaletteOfItsOwn) {
    ScratchDir set, work, out;
    set.CopyDataSet();
    std::string palette = ReadFile(set / "palette.pal");
    // The first 96 bytes are the first 32 colours. 63 - v turns a component round within its six
    // bits: 10 becomes 53.
    for (size_t i = 0; i < 96; ++i) {
        palette[i] = static_cast<char>(63 - palette[i]);
    }
    WriteFile(set / "palette.pal", palette);
    const RunResult made = Assets({"--bundle", set.path(), work / "dark.raywalk"});
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_NE(made.err.find("note: '" + set.path() + "' is not as raywalk-assets makes"),
              std::string::npos)
        << made.err;
    EXPECT_EQ(Names(ReadZip(work / "dark.raywalk")),
              (std::vector<std::string>{"world.txt", "world.json", "palette.pal"}));
    EXPECT_EQ(Frames({"--world", work / "dark.raywalk"}, out), Frames({"--data", set.path()}, out));
    ASSERT_EQ(Assets({work / "back", "--from", work / "dark.raywalk"}).status, 0);
    EXPECT_EQ(ReadFile(work / "back/palette.pal"), palette);
    // The PCX files carry the world's colours in their own tables too.
    const std::string title = ReadFile(work / "back/title.pcx");
    const auto first = static_cast<uint8_t>(palette[0]);
    // A PCX file ends with its 768-byte colour table, in components of eight bits. Six bits become
    // eight by repeating the top two at the bottom: 63 gives 252 | 3 = 255, and 32 gives 128 | 2 =
    // 130.
    EXPECT_EQ(static_cast<uint8_t>(title[title.size() - 768]), (first << 2) | (first >> 4));
}

TEST(Bundle, RefusesASetItCannotCarry) {
    ScratchDir tables, map, work;
    tables.CopyDataSet();
    std::string bytes = ReadFile(tables / "tables.dat");
    // A single changed bit is enough to have the tables refused; the length stays right.
    bytes[100] = static_cast<char>(bytes[100] ^ 1);
    WriteFile(tables / "tables.dat", bytes);
    map.CopyDataSet();
    WriteFile(map / "world.map", "01 02\n");
    const std::vector<std::pair<const ScratchDir*, std::string>> cases = {
        {&tables, "tables.dat' is not the built-in tables.dat"},
        {&map, "world.map' is not usable: nothing written"},
    };
    for (const auto& [set, message] : cases) {
        const RunResult r = Assets({"--bundle", set->path(), work / "w.raywalk"});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
        // Both cases write to the same path, so a bundle left by the first would fail the second
        // as well.
        EXPECT_FALSE(fs::exists(work / "w.raywalk"));
    }
    // Arguments that do not fit together end with status 2, unlike bad data with 1: here --name
    // without --bundle, and below --bundle together with --from.
    EXPECT_EQ(Assets({work / "set", "--name", "x"}).status, 2);
    EXPECT_EQ(Assets({"--bundle", RAYWALK_DATA_DIR, work / "w.raywalk", "--from", "x"}).status, 2);
}

// ------------------------------------------------------------ bad bundles

std::string IndexedPng(int width, int height, uint8_t index, int changedColour = -1) {
    // Every pixel has the same INDEX. With CHANGEDCOLOUR at -1 the palette is the built-in one;
    // otherwise one colour differs from it.
    IndexedImage image{width, height, {}, std::vector<uint8_t>(width * height, index)};
    const std::vector<uint8_t> palette = MakePalette();
    for (int i = 0; i < 256; ++i) {
        uint8_t rgb[3];
        PaletteRgb(palette.data(), i, rgb);
        image.paletteRgb.insert(image.paletteRgb.end(), rgb, rgb + 3);
    }
    if (changedColour >= 0) {
        // Flips the top bit of the colour's red, so exactly one entry is wrong and the message
        // must name that one.
        image.paletteRgb[3 * changedColour] ^= 0x80;
    }
    const std::vector<uint8_t> png = EncodeIndexedPng(image);
    return std::string(png.begin(), png.end());
}

// A PNG with three bytes a pixel and no palette. The bad texture made with it has the right size,
// so its format is the one thing to refuse.
std::string RgbPng(int width, int height) {
    const std::vector<uint8_t> png =
        EncodePng(RgbImage{width, height, std::vector<uint8_t>(width * height * 3, 90)});
    return std::string(png.begin(), png.end());
}

struct BadBundle {
    const char* what;
    std::function<void(Members&)> spoil; // on a sound world's members
    // Compared directly after the closing quote of the file name, so it has to begin with the
    // colon or the space that follows there.
    std::string message;                 // after "'FILE'"
};

class BadBundles : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(Assets({"--bundle", RAYWALK_DATA_DIR, work_ / "sound.raywalk"}).status, 0);
        // Each case changes a copy of these members. Several reach world.txt as m[0] and
        // world.json as m[1], so the maker's order matters here.
        sound_ = ReadZip(work_ / "sound.raywalk");
    }
    ScratchDir work_;
    Members sound_;
};

TEST_F(BadBundles, GetTheirMessageEverywhereAndWriteNothing) {
    // Exactly as long as a member may be, 1048576 bytes; one more "x" makes the 1048577 of the
    // message.
    const std::string zeros(kBundleMemberLimit, '\0');
    // In the first case the last map row is 64 cells and a line end, so size() - 65 is its first
    // character, cell (0, 63). The text ends in a line end, so the number of '\n' is also the
    // number of that last line.
    const std::vector<BadBundle> cases = {
        {"a bad map", [](Members& m) { m[0].second[m[0].second.size() - 65] = '?'; },
         ": world.txt:" +
             std::to_string(std::count(sound_[0].second.begin(), sound_[0].second.end(), '\n')) +
             ": cell (0, 63): character '?' is not in the legend"},
        {"a title of the wrong size",
         [](Members& m) { m.emplace_back("title.png", IndexedPng(64, 64, 5)); },
         ": member 'title.png' is 64 x 64 pixels, not 320 x 200"},
        {"a texture not indexed", [](Members& m) { m.emplace_back("brick.png", RgbPng(64, 64)); },
         ": member 'brick.png' is not an indexed PNG of 8 bits a pixel"},
        {"a texture in another palette",
         [](Members& m) { m.emplace_back("stone.png", IndexedPng(64, 64, 5, 7)); },
         ": member 'stone.png' is not in the world's palette: its colour 7 is #"},
        {"a picture that is no PNG", [](Members& m) { m.emplace_back("tech.png", "GIF89a"); },
         ": member 'tech.png' is no PNG picture that can be read"},
        {"a palette of the wrong length",
         [](Members& m) { m.emplace_back("palette.pal", std::string(700, '\1')); },
         ": member 'palette.pal' holds 700 bytes, not 768"},
        {"a member leaving its folder", [](Members& m) { m.emplace_back("../x", "x"); },
         ": member '../x' would leave the world's folder"},
        {"an absolute member", [](Members& m) { m.emplace_back("/etc/cron.d/x", "x"); },
         ": member '/etc/cron.d/x' would leave the world's folder"},
        {"a member over its size", [&](Members& m) { m.emplace_back("brick.png", zeros + "x"); },
         ": member 'brick.png' unpacks to 1048577 bytes, more than the 1048576 it may"},
        {"a zip bomb",
         [&](Members& m) {
             // Four members at the limit make 4 * 1048576 = 4194304 bytes, the whole allowance.
             // None is too large by itself; world.txt and world.json take the sum over it.
             for (const char* name : {"title.png", "brick.png", "stone.png", "planks.png"}) {
                 m.emplace_back(name, zeros);
             }
         },
         " unpacks to more than 4194304 bytes, more than any world"},
        {"a member of no world", [](Members& m) { m.emplace_back("notes.txt", "hello"); },
         ": member 'notes.txt' is no part of a world"},
        {"no description", [](Members& m) { m.erase(m.begin() + 1); },
         " is no raywalk world: it has no member 'world.json'"},
        {"a newer format", [](Members& m) { m[1].second = R"({"format": 2, "raywalk": "9.0.0"})"; },
         " was made by raywalk 9.0.0, in a newer format (2) than this raywalk "
         "(" RAYWALK_TEST_VERSION ") reads"},
        {"another set than it records",
         [](Members& m) {
             // The text searched for is 11 characters long, so this is the position of the first
             // digit of the digest.
             const size_t at = m[1].second.find("\"sha256\": \"") + 11;
             // Puts in another hexadecimal digit whatever was there, so the digest stays well
             // formed and merely fails to match.
             m[1].second[at] = m[1].second[at] == '0' ? '1' : '0';
         },
         " is damaged: it unpacks to another data set than the one it records"},
        {"a description that is no JSON", [](Members& m) { m[1].second = "{format"; },
         ": member 'world.json' is no description of a world: not a JSON object"},
    };
    // The bundle's path is added as the last argument, so each list has to end with the option
    // that takes it.
    std::vector<std::vector<std::string>> openers = {
        {RAYWALK_ASSETS, work_ / "set", "--from"},
        {RAYWALK_REPLAY, "--world"},
    };
    if (!std::string(RAYWALK_WINDOW_BIN).empty()) {
        openers.push_back({RAYWALK_WINDOW_BIN, "--world"});
    }
    const auto check = [&](const std::string& what, const std::string& file,
                           const std::string& message) {
        // By value, because the path is appended to argv; a reference would leave it in the list
        // for the next case.
        for (std::vector<std::string> argv : openers) {
            SCOPED_TRACE(what + ", " + argv[0]);
            argv.push_back(file);
            // All programs get the same input and environment: the dummy video driver lets the
            // window program start without a display, and the line of keys is there for the
            // replay.
            const RunResult r =
                RunProgram(argv, work_.path(), {"SDL_VIDEODRIVER=dummy"}, "1 01 81\n", 30);
            EXPECT_EQ(r.status, 1);
            EXPECT_NE(r.err.find("'" + file + "'" + message), std::string::npos) << r.err;
            // "set" is the directory that raywalk-assets is told to unpack into; a refused bundle
            // must not even create it.
            EXPECT_FALSE(fs::exists(work_ / "set"));
        }
    };
    for (const BadBundle& c : cases) {
        Members members = sound_;
        c.spoil(members);
        const std::string file = work_ / "bad.raywalk";
        WriteZip(file, members);
        check(c.what, file, c.message);
    }
    // A member twice: libzip will not write one, so the second's name is
    // changed in the finished zip (no checksum covers a name).
    Members twice = sound_;
    twice.emplace_back("world.txu", sound_[0].second);
    WriteZip(work_ / "twice.raywalk", twice);
    std::string bytes = ReadFile(work_ / "twice.raywalk");
    // A zip holds a member's name twice, before its data and in the directory at the end, so the
    // loop runs until none is left. The new name has the same length, which keeps the offsets in
    // the file right. Index 8 is the last letter of "world.txu".
    for (size_t at; (at = bytes.find("world.txu")) != std::string::npos;) {
        bytes[at + 8] = 't';
    }
    WriteFile(work_ / "twice.raywalk", bytes);
    check("a member twice", work_ / "twice.raywalk", ": member 'world.txt' is there twice");
    // Damaged files: not a zip at all, cut short, a flipped byte in a member.
    const std::string sound = ReadFile(work_ / "sound.raywalk");
    const std::string file = work_ / "damaged.raywalk";
    // Begins with the signature of a zip member, so a reader that looked at the first bytes alone
    // would accept it.
    WriteFile(file, "PK\3\4 not really");
    check("no zip", file, " is damaged or is no raywalk world (no zip file)");
    // The record that closes a zip takes 22 bytes when it has no comment, so cutting 30 removes it
    // and a part of the directory before it.
    WriteFile(file, sound.substr(0, sound.size() - 30));
    check("cut short", file, " is damaged or is no raywalk world (no zip file)");
    std::string flipped = sound;
    // Byte 200 lies in the data of world.txt, the first member, as the expected message shows; the
    // zip's directory is untouched, so the members can still be listed.
    flipped[200] = static_cast<char>(flipped[200] ^ 0x10);
    WriteFile(file, flipped);
    check("a flipped byte", file, ": member 'world.txt' is damaged");
}

} // namespace

namespace {

// The page's #world= links: RFC 4648's examples in the URL alphabet, without padding.
TEST(Bundle, ReadsBase64UrlLinks) {
    // The last example covers the two characters in which the alphabets differ: '-' is 62, '_' is
    // 63 and '8' is 60. Their 18 bits give FB FF and two spare zero bits.
    const std::vector<std::pair<std::string, std::string>> examples = {
        {"", ""},           {"Zg", "f"},          {"Zm8", "fo"},          {"Zm9v", "foo"},
        {"Zm9vYg", "foob"}, {"Zm9vYmE", "fooba"}, {"Zm9vYmFy", "foobar"}, {"-_8", "\xfb\xff"},
    };
    for (const auto& [text, bytes] : examples) {
        std::string decoded;
        size_t badAt = 0;
        EXPECT_TRUE(DecodeBase64Url(text, &decoded, &badAt)) << text;
        EXPECT_EQ(decoded, bytes) << text;
    }
    // Padding, the other alphabet's characters, and one character too many.
    for (const auto& [text, at] : std::vector<std::pair<std::string, size_t>>{
             {"Zg==", 2}, {"Zm+v", 2}, {"Zm/v", 2}, {"Zm9vY", 4}, {"Zm 9v", 2}}) {
        std::string decoded;
        // Starts at a value that no case expects, so a decoder that fails without setting the
        // position is noticed. The position is that of the first character that cannot be used: in
        // "Zm9vY" it is 4, because a lone fifth character carries six bits, too few for a byte.
        size_t badAt = 99;
        EXPECT_FALSE(DecodeBase64Url(text, &decoded, &badAt)) << text;
        EXPECT_EQ(badAt, at) << text;
    }
}

} // namespace

namespace {

// A walk in the window on a world, recorded: the recording names the world's
// data set, so that raywalk-replay verifies it on the world and on the set it
// unpacks to, and finds it differs on the built-in set.
TEST_F(OwnWorld, AWalkRecordedOnAWorldIsVerifiedOnIt) {
    if (std::string(RAYWALK_WINDOW_BIN).empty()) {
        GTEST_SKIP() << "built without the window program";
    }
    ScratchDir work;
    const std::string bundle = work / "own.raywalk";
    ASSERT_EQ(Assets({"--bundle", set_->path(), bundle}).status, 0);
    // timeout sends TERM after two seconds, since the window would otherwise stay open.
    // --preserve-status passes on the program's own status in place of timeout's 124, so the check
    // for 0 below also demands an orderly end on TERM.
    const RunResult walked =
        RunProgram({"/usr/bin/timeout", "--preserve-status", "-s", "TERM", "2", RAYWALK_WINDOW_BIN,
                    "--world", bundle, "--record", "walk.keys"},
                   work.path(), {"SDL_VIDEODRIVER=dummy"}, {}, 30);
    ASSERT_EQ(walked.status, 0) << walked.err;
    const std::string recording = ReadFile(work / "walk.keys");
    EXPECT_NE(recording.find("# world: " + bundle + "\n"), std::string::npos) << recording;
    // Runs in the scratch directory because the recording is given by its relative name. The
    // status is left to the caller, as one of the three runs has to fail.
    const auto verify = [&](const std::vector<std::string>& where) {
        std::vector<std::string> argv = {RAYWALK_REPLAY};
        argv.insert(argv.end(), where.begin(), where.end());
        argv.insert(argv.end(), {"--verify", "walk.keys"});
        return RunProgram(argv, work.path());
    };
    const RunResult onWorld = verify({"--world", bundle});
    EXPECT_EQ(onWorld.status, 0) << onWorld.out << onWorld.err;
    // rfind from position 0 can match at the very start only, so this asks whether the output
    // begins with "verified: ".
    EXPECT_EQ(onWorld.out.rfind("verified: ", 0), 0u) << onWorld.out;
    // The recording was made on the bundle but verifies here too: what counts is the data set, not
    // the file it came from.
    const RunResult onSet = verify({"--data", set_->path()});
    EXPECT_EQ(onSet.status, 0) << onSet.out << onSet.err;
    const RunResult onBuiltIn = verify({"--data", RAYWALK_DATA_DIR});
    EXPECT_EQ(onBuiltIn.status, 1) << onBuiltIn.out << onBuiltIn.err;
}

} // namespace

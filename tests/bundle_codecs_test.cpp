// bundle_codecs_test.cpp: bundles both ways. The rules of a bundle are one
// piece of code (tools/world/bundle.cpp) over each side's zip reader:
// libzip natively, the page's (web/src/codecs.mjs) under Node here. Every
// bundle of the table, sound or hostile (a CRC or a size that lies, bombs of
// deflate, an encrypted member, junk before the zip, a NUL in a name, the
// inputs kept in tests/regressions/bundle_fuzzer/), must be listed and
// unpacked member by member to the same bytes or the same refusal both ways,
// so that the page takes and refuses what the programs do, with the same
// message; the native verdict is the row's. The bombs are made here, a few
// KiB of deflate each.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support.h"
#include "world/bundle.h"
#include "world/import.h"
#include "world/png_reader.h"

namespace fs = std::filesystem;

namespace {

std::string Deflated(const std::string& bytes) {
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::string out(deflateBound(&stream, bytes.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

uint32_t Crc(const std::string& bytes) {
    return static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// One member as a zip states it, whatever it holds.
struct Entry {
    std::string name;
    std::string packed; // as stored
    uint16_t method;    // 0 stored, 8 deflated
    uint32_t crc;
    uint32_t size; // stated, unpacked
    uint16_t flags = 0;
};

// A member stated truly: BYTES deflated.
Entry True(const std::string& name, const std::string& bytes) {
    return Entry{name, Deflated(bytes), 8, Crc(bytes), static_cast<uint32_t>(bytes.size())};
}

void Put(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

// A zip of ENTRIES written byte by byte, after JUNK (its offsets counted
// from the zip's first byte, as when junk is put before a zip).
std::string Zip(const std::vector<Entry>& entries, const std::string& junk = "") {
    std::string local;
    std::string directory;
    for (const Entry& e : entries) {
        std::string header;
        Put(header, 20, 2);      // version needed
        Put(header, e.flags, 2); // flags
        Put(header, e.method, 2);
        Put(header, 0, 2);    // time
        Put(header, 0x21, 2); // date: 1980-01-01
        Put(header, e.crc, 4);
        Put(header, static_cast<uint32_t>(e.packed.size()), 4);
        Put(header, e.size, 4);
        Put(header, static_cast<uint32_t>(e.name.size()), 2);
        Put(header, 0, 2); // extra field
        directory += "PK\1\2";
        Put(directory, 20, 2); // made by
        directory += header;
        Put(directory, 0, 2); // comment
        Put(directory, 0, 2); // disk
        Put(directory, 0, 2); // internal attributes
        Put(directory, 0, 4); // external attributes
        Put(directory, static_cast<uint32_t>(local.size()), 4);
        directory += e.name;
        local += "PK\3\4" + header + e.name + e.packed;
    }
    std::string end = "PK\5\6";
    Put(end, 0, 4);
    Put(end, static_cast<uint32_t>(entries.size()), 2);
    Put(end, static_cast<uint32_t>(entries.size()), 2);
    Put(end, static_cast<uint32_t>(directory.size()), 4);
    Put(end, static_cast<uint32_t>(local.size()), 4);
    Put(end, 0, 2);
    return junk + local + directory + end;
}

// What one side made of a zip: no zip, or each member with its bytes (or
// none, when it cannot be unpacked).
struct Member {
    std::string name;
    uint64_t size = 0;
    bool encrypted = false;
    bool read = false;
    std::string bytes;
    bool operator==(const Member&) const = default;
};
struct Reading {
    bool zip = false;
    std::vector<Member> members;
    bool operator==(const Reading&) const = default;
};

Reading Native(const std::string& zip) {
    Reading r;
    std::vector<ZipMember> list;
    r.zip = ListZipMembers(zip, &list);
    for (size_t i = 0; r.zip && i < list.size(); ++i) {
        Member m{list[i].name, list[i].size, list[i].encrypted, false, ""};
        m.read = !m.encrypted && ReadZipMember(zip, i, m.size, &m.bytes);
        if (!m.read) {
            m.bytes.clear();
        }
        r.members.push_back(m);
    }
    return r;
}

std::vector<Reading> Page(const std::vector<std::string>& zips) {
    const std::string json = RunPageCodecs("bundle_codecs.mjs", {}, zips, "zip");
    std::vector<Reading> readings;
    if (json.empty()) {
        return readings;
    }
    for (const nlohmann::json& zip : nlohmann::json::parse(json)) {
        Reading r;
        r.zip = !zip.is_null();
        for (const nlohmann::json& member : r.zip ? zip : nlohmann::json::array()) {
            Member m;
            for (const int c : member.at("name")) {
                m.name += static_cast<char>(c);
            }
            m.size = member.at("size");
            m.encrypted = member.at("encrypted");
            m.read = !member.at("bytes").is_null();
            size_t badAt = 0;
            if (m.read) {
                EXPECT_TRUE(DecodeBase64Url(member.at("bytes"), &m.bytes, &badAt));
            }
            r.members.push_back(m);
        }
        readings.push_back(r);
    }
    return readings;
}

RunResult Assets(const std::vector<std::string>& args, const std::string& dir) {
    std::vector<std::string> argv = {RAYWALK_ASSETS};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv, dir);
}

struct Case {
    std::string what;
    std::string zip;
    std::string message; // native UnpackBundle's, after "'case.raywalk'"; "" for a sound world
};

TEST(BundleCodecs, EveryBundleReadsTheSameBothWays) {
    ScratchDir work;
    // The worlds of the fuzz corpus's seeds: the data set, and one with
    // pictures and a palette of its own.
    ASSERT_EQ(Assets({"--bundle", RAYWALK_DATA_DIR, work / "default.raywalk"}, work.path()).status,
              0);
    ASSERT_EQ(Assets({"--export", RAYWALK_DATA_DIR, work / "png"}, work.path()).status, 0);
    ASSERT_EQ(Assets({work / "own", "--texture", "1=" + work / "png/gold.png", "--texture",
                      "16=" + work / "png/brick.png", "--fit-palette"},
                     work.path())
                  .status,
              0);
    ASSERT_EQ(Assets({"--bundle", work / "own", work / "own.raywalk"}, work.path()).status, 0);
    const std::string sound = ReadFile(work / "default.raywalk");
    std::vector<ZipMember> list;
    ASSERT_TRUE(ListZipMembers(sound, &list));
    ASSERT_EQ(list.size(), 2u);
    std::string map, info;
    ASSERT_TRUE(ReadZipMember(sound, 0, list[0].size, &map));
    ASSERT_TRUE(ReadZipMember(sound, 1, list[1].size, &info));
    const std::string bomb(2u << 20, '\0'); // 2 MiB of zeros: some 2 KiB of deflate

    std::vector<Case> cases = {
        {"the data set's world", sound, ""},
        {"a world of pictures and a palette of its own", ReadFile(work / "own.raywalk"), ""},
        {"written here", Zip({True("world.txt", map), True("world.json", info)}), ""},
    };
    Entry badCrc = True("world.json", info);
    badCrc.crc ^= 1;
    cases.push_back({"a member's CRC wrong", Zip({True("world.txt", map), badCrc}),
                     ": member 'world.json' is damaged"});
    Entry stored{"world.json", info, 0, Crc(info) ^ 0x80000000u,
                 static_cast<uint32_t>(info.size())};
    cases.push_back({"a stored member's CRC wrong", Zip({True("world.txt", map), stored}),
                     ": member 'world.json' is damaged"});
    // The map followed by 2 MiB, stated at the map's size and CRC.
    Entry runsOn = True("world.txt", map + bomb);
    runsOn.size = static_cast<uint32_t>(map.size());
    runsOn.crc = Crc(map);
    cases.push_back({"a member that runs on past its stated size",
                     Zip({runsOn, True("world.json", info)}), ": member 'world.txt' is damaged"});
    Entry short_ = True("world.txt", map);
    short_.size += 10;
    cases.push_back({"a member short of its stated size", Zip({short_, True("world.json", info)}),
                     ": member 'world.txt' is damaged"});
    Entry cut = True("world.txt", map);
    cut.packed.resize(cut.packed.size() / 2);
    cases.push_back({"a member's deflate cut short", Zip({cut, True("world.json", info)}),
                     ": member 'world.txt' is damaged"});
    Entry method = True("world.txt", map);
    method.method = 98; // PPMd
    cases.push_back({"a member packed by no method a reader has",
                     Zip({method, True("world.json", info)}), ": member 'world.txt' is damaged"});
    method.method = 99; // AES, without the field that says how
    cases.push_back({"a member of AES without its field", Zip({method, True("world.json", info)}),
                     " is damaged or is no raywalk world (no zip file)"});
    cases.push_back(
        {"a bomb stated truly",
         Zip({True("world.txt", map), True("world.json", info), True("brick.png", bomb)}),
         ": member 'brick.png' unpacks to 2097152 bytes, more than the 1048576 it may"});
    // Fifteen textures of 2 MiB each, every one stated at 100 bytes.
    std::vector<Entry> bombs = {True("world.txt", map), True("world.json", info)};
    for (const char* name : {"brick", "stone", "planks", "metal", "moss", "marble", "tiles", "door",
                             "window", "banner", "gold", "rock", "books", "hedge", "sandstone"}) {
        Entry e = True(std::string(name) + ".png", bomb);
        e.size = 100;
        bombs.push_back(e);
    }
    cases.push_back({"fifteen bombs stated small", Zip(bombs), ": member 'brick.png' is damaged"});
    Entry encrypted = True("world.txt", map);
    encrypted.flags = 1;
    cases.push_back({"an encrypted member", Zip({encrypted, True("world.json", info)}),
                     ": member 'world.txt' is encrypted, and a world's members never are"});
    cases.push_back(
        {"junk before the zip",
         Zip({True("world.txt", map), True("world.json", info)}, std::string(3000, 'j')),
         " is damaged or is no raywalk world (no zip file)"});
    cases.push_back({"a NUL in a member's name",
                     Zip({True("world.txt", map), True("world.json", info),
                          True(std::string("world.json\0evil", 15), "hello")}),
                     ": member 'world.json evil' is no part of a world"});
    // A texture whose pixel data runs on 900 MiB past its last row: read to
    // its last row, as any PNG is, and no further.
    std::vector<DataSetFile> builtIn;
    std::string why;
    ASSERT_TRUE(BuiltInDataSetFiles(&builtIn, &why));
    IndexedImage texture{64, 64, {}, std::vector<uint8_t>(4096, 40)};
    for (int i = 0; i < 256; ++i) {
        uint8_t rgb[3];
        PaletteRgb(reinterpret_cast<const uint8_t*>(builtIn[2].bytes.data()), i, rgb);
        texture.paletteRgb.insert(texture.paletteRgb.end(), rgb, rgb + 3);
    }
    const std::vector<uint8_t> runsOnPng = PngRunningOn(EncodeIndexedPng(texture), 900);
    nlohmann::json unrecorded = nlohmann::json::parse(info);
    unrecorded["sha256"] = ""; // the set is not the one the description was made for
    cases.push_back({"a texture whose pixel data runs on 900 MiB past its last row",
                     Zip({True("world.txt", map), True("world.json", unrecorded.dump()),
                          True("brick.png", std::string(runsOnPng.begin(), runsOnPng.end()))}),
                     ""});
    const fs::path kept = fs::path(RAYWALK_SOURCE_DIR) / "tests/regressions/bundle_fuzzer";
    if (fs::is_directory(kept)) {
        for (const auto& file : fs::directory_iterator(kept)) {
            cases.push_back({file.path().string(), ReadFile(file.path().string()), "?"});
        }
    }

    std::vector<std::string> zips;
    for (const Case& c : cases) {
        zips.push_back(c.zip);
    }
    const std::vector<Reading> page = Page(zips);
    ASSERT_EQ(page.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        const Reading native = Native(c.zip);
        EXPECT_EQ(page[i].zip, native.zip);
        ASSERT_EQ(page[i].members.size(), native.members.size());
        for (size_t k = 0; k < native.members.size(); ++k) {
            SCOPED_TRACE("member " + std::to_string(k));
            EXPECT_EQ(page[i].members[k].name, native.members[k].name);
            EXPECT_EQ(page[i].members[k].size, native.members[k].size);
            EXPECT_EQ(page[i].members[k].encrypted, native.members[k].encrypted);
            EXPECT_EQ(page[i].members[k].read, native.members[k].read);
            EXPECT_TRUE(page[i].members[k].bytes == native.members[k].bytes);
        }
        if (c.message == "?") {
            continue; // a kept input: the same both ways is all it must be
        }
        std::vector<DataSetFile> files;
        BundleInfo bundleInfo;
        std::string error;
        const bool unpacked = UnpackBundle("case.raywalk", c.zip, &files, &bundleInfo, &error);
        EXPECT_EQ(unpacked, c.message.empty()) << error;
        if (!c.message.empty()) {
            EXPECT_EQ(error.substr(0, 14 + c.message.size()), "'case.raywalk'" + c.message);
        }
    }
}

} // namespace

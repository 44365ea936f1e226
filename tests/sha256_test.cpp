// sha256_test.cpp: SHA-256 against the FIPS 180 examples, whole and fed in
// pieces across block boundaries; a data set's SHA-256 on a small set whose
// digest was worked out independently.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/dataset_hash.h"
#include "common/sha256.h"
#include "support.h"

namespace {

std::string HexOf(const std::string& text) {
    return Sha256Hex(Sha256(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

struct Vector {
    std::string message;
    const char* digest;
};

const std::vector<Vector>& FipsVectors() {
    static const std::vector<Vector> vectors = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqr"
         "lmnopqrsmnopqrstnopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        // 55, 56 and 64 bytes: the length just fits, just misses the last
        // block, and fills a block of its own.
        {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
    };
    return vectors;
}

TEST(Sha256, GivesTheFipsDigests) {
    for (const Vector& v : FipsVectors()) {
        EXPECT_EQ(HexOf(v.message), v.digest) << v.message.size() << " bytes";
    }
}

// Every split of the messages into two pieces, and the million a's in uneven
// pieces, give the digest of the whole.
TEST(Sha256, GivesTheSameDigestFedInPieces) {
    for (const Vector& v : FipsVectors()) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(v.message.data());
        if (v.message.size() > 200) {
            Sha256Context context;
            Sha256Begin(&context);
            size_t at = 0;
            for (size_t piece = 1; at < v.message.size(); piece = piece * 7 % 1000 + 1) {
                const size_t take = std::min(piece, v.message.size() - at);
                Sha256Add(&context, bytes + at, take);
                at += take;
            }
            EXPECT_EQ(Sha256Hex(Sha256End(&context)), v.digest);
            continue;
        }
        for (size_t split = 0; split <= v.message.size(); ++split) {
            Sha256Context context;
            Sha256Begin(&context);
            Sha256Add(&context, bytes, split);
            Sha256Add(&context, bytes + split, v.message.size() - split);
            EXPECT_EQ(Sha256Hex(Sha256End(&context)), v.digest) << "split at " << split;
        }
    }
}

// A set with a short bitmaps.def (its last name stands in for textures 3 to
// 16), an empty picture and a file that does not count.
class DataSetHashTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WriteFile(dir_ / "tables.dat", std::string("T\0bl", 4));
        WriteFile(dir_ / "bitmaps.def", "pal title\n a\tb\n");
        WriteFile(dir_ / "pal.pal", std::string(6, '\x3f'));
        WriteFile(dir_ / "world.map", "0 1\n");
        WriteFile(dir_ / "title.pcx", "TT");
        WriteFile(dir_ / "a.pcx", "");
        WriteFile(dir_ / "b.pcx", std::string(70, 'B'));
        WriteFile(dir_ / "notes.txt", "not part of the set");
    }
    std::string Hash() {
        Sha256Digest digest{};
        std::string error;
        EXPECT_TRUE(DataSetSha256(dir_.path(), &digest, &error)) << error;
        return Sha256Hex(digest);
    }
    ScratchDir dir_;
};

// Worked out with another SHA-256 over the counted form of the 21 files.
constexpr const char* kFixtureDigest =
    "2a11d5b3f6e291367de16c0c9ea9f82634cda613432734881c221f931a12cfb1";

TEST_F(DataSetHashTest, CountsTheNamedFilesInOrder) {
    EXPECT_EQ(Hash(), kFixtureDigest);
    const std::vector<std::string> names = DataSetFileNames("pal title\n a\tb\n");
    ASSERT_EQ(names.size(), 21u);
    EXPECT_EQ(names[2], "pal.pal");
    EXPECT_EQ(names[3], "world.map");
    EXPECT_EQ(names[20], "b.pcx");
}

TEST_F(DataSetHashTest, OnlyTheFilesThatCountChangeIt) {
    WriteFile(dir_ / "notes.txt", "changed");
    WriteFile(dir_ / "unused.pcx", "x");
    EXPECT_EQ(Hash(), kFixtureDigest);
    // A byte moved from one file to the next is a different set.
    WriteFile(dir_ / "tables.dat", std::string("T\0b", 3));
    WriteFile(dir_ / "bitmaps.def", "lpal title\n a\tb\n");
    WriteFile(dir_ / "lpal.pal", std::string(6, '\x3f'));
    EXPECT_NE(Hash(), kFixtureDigest);
}

TEST_F(DataSetHashTest, NamesAFileThatCannotBeRead) {
    for (const char* name : {"bitmaps.def", "world.map", "b.pcx"}) {
        ScratchDir copy;
        for (const char* keep :
             {"tables.dat", "bitmaps.def", "pal.pal", "world.map", "title.pcx", "a.pcx", "b.pcx"}) {
            if (std::string(keep) != name) {
                WriteFile(copy / keep, ReadFile(dir_ / keep));
            }
        }
        Sha256Digest digest{};
        std::string error;
        EXPECT_FALSE(DataSetSha256(copy.path(), &digest, &error));
        EXPECT_EQ(error.rfind("cannot read '" + copy.path() + "/" + name + "'", 0), 0u) << error;
    }
}

} // namespace

// dataset_hash.h: a data set's SHA-256, the one name of a data set's content
// (bundles record it; recordings name the set they were made on).
//
// It is taken over the files the program reads, in the order it reads their
// kinds: tables.dat, bitmaps.def, the palette and world.map, then the pictures
// bitmaps.def names (the title, textures 1 to 16; a name given twice counts
// twice). Each file counts as its name, a NUL, its length in decimal, a NUL and
// its bytes; nothing else in the directory counts. bitmaps.def's names are
// taken as the program takes them: the first 18 words, the last one standing
// in for any missing; the palette is the first name with ".pal" (palette.pal
// in every set raywalk-assets makes), each picture its name with ".pcx".
#pragma once

#include <string>
#include <vector>

#include "common/sha256.h"

// A data set file that counts, as it is named in the hash and in the directory.
struct DataSetFile {
    std::string name;
    std::string bytes;
};

// The names of the files that count, in order, for bitmaps.def's text DEF.
std::vector<std::string> DataSetFileNames(const std::string& def);
// The hash of FILES, taken in the order given.
Sha256Digest DataSetSha256(const std::vector<DataSetFile>& files);
// Reads the files that count from directory DIR. False with *error ("cannot
// read 'PATH': ...") when one cannot be read.
bool ReadDataSetFiles(const std::string& dir, std::vector<DataSetFile>* files, std::string* error);
// ReadDataSetFiles, then DataSetSha256.
bool DataSetSha256(const std::string& dir, Sha256Digest* digest, std::string* error);
// Each file that counts in DIR an input of this run (output_path.h's
// NoteInput), so that no output writes over one; nothing when they cannot be read.
void NoteDataSetInputs(const std::string& dir);

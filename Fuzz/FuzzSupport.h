// What the fuzz targets share: the project they run against, a scratch folder of their own and a
// content root that holds the shipped content beside the one file each input becomes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ZE::Fuzz
{
// The folder with Content/ and Config/: ZIMBLE_PROJECT_DIR, else the source tree the target was built from.
std::string ProjectDir();
// A fresh folder for this process, removed when it exits.
std::string ScratchDir();
// Replaces the file with the input's bytes, making its folder when missing.
void WriteInput(const std::string& Path, const uint8_t* Data, size_t Size);
// A content root under the scratch folder: every top folder of the shipped Content/ linked into
// it, and an empty Fuzz/ folder for the input.
std::string MakeContentRoot();
// Points the engine's project and data folders at the project and at Scratch/data.
void UseProjectAndScratchData();
} // namespace ZE::Fuzz

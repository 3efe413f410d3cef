// The anim tests' data folder, the current folder of the whole binary: a few
// declared textures of one colour each, and the clips written per test.
#pragma once

#include <string>

#include "anim/clipsloader.h"

namespace animtest
{
// Declared images: "red", "green" and "blue" of 16x16, "white" of 4x4 and
// "glyphs" of 512x64, each filled with its colour. The font "main" draws
// from "glyphs": every glyph a white cell 24 pixels high, the lower-case
// letters 15 wide (bwtest::LayoutFontSpec).
const uint32_t Red = 0xFFFF0000, Green = 0xFF00FF00, Blue = 0xFF0000FF, White = 0xFFFFFFFF,
               Black = 0xFF000000;

// The XML declaration and the given elements.
std::string ClipXml(const std::string& elements);
// Writes "properties/clips.xml" with the elements (and no cache) and loads
// the table from it.
void LoadClips(const std::string& elements);
// Removes every clip file and cache of the folder.
void RemoveClipFiles();
// A file of the data folder, its sub-folders made.
void WriteDataFile(const std::string& relative, const std::string& bytes);
} // namespace animtest

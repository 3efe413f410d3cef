// A temporary data folder made the current folder for one test, with the log
// captured so that tests can read the lines the engine wrote.
#pragma once

#include <string>

#include "tests/core/logcapture.h"
#include "tests/support/testsupport.h"
#include "tools/samplepictures/picturefile.h"

namespace bwtest
{
class DataFolder
{
public:
    DataFolder() = default;
    DataFolder(const DataFolder&) = delete;
    DataFolder& operator=(const DataFolder&) = delete;

    const std::string& Path() const { return m_Dir.Path(); }
    // Writes a file under the folder, creating its sub-folders.
    void Write(const std::string& relative, const std::string& bytes) const;
    // A PNG of one colour, or a canvas.
    void Picture(const std::string& relative, int width, int height, bw::tools::Rgba colour) const;
    void Picture(const std::string& relative, const bw::tools::Canvas& canvas) const;
    // Everything logged since the folder was made.
    std::string LogText() const { return m_Log.Text(); }

private:
    WorkingDir m_Dir;
    LogCapture m_Log;
};
} // namespace bwtest

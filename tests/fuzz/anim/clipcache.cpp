// The clips cache reader over arbitrary bytes: a refused image is left
// alone; an accepted one becomes the table, and every clip of it is loaded,
// played, moved in time, copied and stopped, so that any read outside the
// bytes shows.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "anim/clip.h"
#include "anim/clipsloader.h"
#include "core/messagebox.h"
#include "graphics/stringimage.h"
#include "tests/fuzz/fuzzsupport.h"

using namespace bw::misc::anim;

namespace
{
void Exercise(const ClipId& id)
{
    CClip clip;
    if (!clip.Load(id))
        return;
    clip.SetTime(0);
    clip.Update();
    clip.MoveTime(700);
    clip.SetTime(250);
    clip.Pause();
    clip.MoveTime(20000);
    clip.Play();
    const CClip copy(clip);
    clip.Stop();
    clip.SetTime(100);
    clip.Update();
    (void)copy.FindObject("x");
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (!bwfuzz::EnterScratchFolderWithLog("clipcache"))
        std::abort();
    bw::diag::message::Supress(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const bwfuzz::InputScope scope;
    if (size > 0xFFFFFFFFu)
        return 0;
    // A copy of exactly the input's size, so that reading one byte past it is caught.
    const std::vector<uint8_t> image(data, data + size);
    if (CheckClipTable(image.data(), image.size()) != nullptr)
        return 0;
    CClipsLoader* loader = CClipsLoader::GetInstance();
    if (!loader->LoadFromMemory(image.data(), uint32_t(image.size())))
        __builtin_trap(); // the loader refused what the check accepted
    for (uint32_t i = 0; i < loader->GetClipCount(); ++i)
        Exercise(ClipId(bw::graphics::StringImageChars(loader->GetData() + 8 + 100 * i)));
    return 0;
}

#pragma once

// The memory of the pictures FFmpeg's decoders give, in place of their own pools. FFmpeg's pool
// belongs to one decoder and zeroes every picture it makes: each new reader, and each decoder of
// its stretches, starts empty and pays for all of its pictures again, their zeroing and their first
// writes' page faults, which in a batch of short tests came to a sixth of the CPU. Here pictures let
// go wait in one pool of the program's for any decoder to come, while something keeps them: a
// decoder using the pool, or a CPictureReuse the batch holds across its tests. New pictures are
// fresh pages, zero as FFmpeg's; a picture taken again holds a former frame's bytes, as one from
// FFmpeg's own pool does. Large pictures get memory of their own instead, back to the system as
// soon as the decoder lets them go.
//
// Any thread; a picture may be let go after its decoder, its reader and every CPictureReuse ended.

#include <cstddef>

struct AVCodecContext;

namespace platform
{

// While one lives, pictures let go are kept for later decoders (within a bound of the memory);
// once the last ends, the idle ones go back to the system.
class CPictureReuse
{
public:
    CPictureReuse();
    ~CPictureReuse();
    CPictureReuse(const CPictureReuse&) = delete;
    CPictureReuse& operator=(const CPictureReuse&) = delete;
};

// Before avcodec_open2: the decoder's pictures from the pool, those of ownBytes and more in memory
// of their own. ownBytes must outlive the decoder (it becomes its opaque). The caller keeps a
// CPictureReuse while the decoder lives, so that its pictures serve it again.
void UsePooledPictures(AVCodecContext* codec, const size_t* ownBytes);

// Tests only.
struct tPicturePoolCounts
{
    // Pictures made since the program started, taken again from the pool, and idle now.
    size_t made = 0;
    size_t reused = 0;
    size_t idle = 0;
    size_t idleBytes = 0;
};
tPicturePoolCounts PicturePoolCounts();
// Writes that byte over every idle picture: what a decoder does not write shows.
void FillIdlePictures(unsigned char value);

} // namespace platform

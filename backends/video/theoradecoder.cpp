#include "backends/video/theoradecoder.h"

#include <cstring>
#include <type_traits>

TheoraDecoder::TheoraDecoder() : m_Setup(nullptr), m_Decoder(nullptr), m_GranulePosition(0)
{
    th_info_init(&m_Info);
    th_comment_init(&m_Comment);
}

TheoraDecoder::~TheoraDecoder()
{
    if (m_Decoder)
        th_decode_free(m_Decoder);
    th_setup_free(m_Setup);
    th_comment_clear(&m_Comment);
    th_info_clear(&m_Info);
}

bool TheoraDecoder::HeaderIn(ogg_packet& packet)
{
    return th_decode_headerin(&m_Info, &m_Comment, &m_Setup, &packet) > 0;
}

namespace
{
// The coded frame is the picture padded to whole macroblocks of 16 pixels.
// libtheora allocates planes for all of a frame a header states, whatever
// its picture: one larger than the largest picture allowed is refused before
// that.
constexpr uint32_t MaxFrameSide = TheoraDecoder::MaxPictureSide + 16;
} // namespace

bool TheoraDecoder::Start(ColourSpaceRule rule)
{
    const th_info& i = m_Info;
    if (!(i.pic_width > 0 && i.pic_height > 0 && i.pic_width <= MaxPictureSide &&
          i.pic_height <= MaxPictureSide && i.frame_width <= MaxFrameSide && i.frame_height <= MaxFrameSide &&
          i.pic_x + i.pic_width <= i.frame_width && i.pic_y + i.pic_height <= i.frame_height &&
          i.fps_numerator > 0 && i.fps_denominator > 0))
        return false;
    // The header's byte is stored as it stands, outside the enumeration's
    // values: it is read as a number.
    std::underlying_type_t<th_colorspace> colourSpace;
    std::memcpy(&colourSpace, &m_Info.colorspace, sizeof(colourSpace));
    if (rule == UnknownColourSpaceUnspecified && static_cast<unsigned>(colourSpace) >= TH_CS_NSPACES)
        m_Info.colorspace = TH_CS_UNSPECIFIED;
    m_Decoder = th_decode_alloc(&m_Info, m_Setup);
    m_GranulePosition = 0;
    return m_Decoder != nullptr;
}

void TheoraDecoder::Restart()
{
    if (m_Decoder)
        th_decode_free(m_Decoder);
    m_Decoder = th_decode_alloc(&m_Info, m_Setup);
    m_GranulePosition = 0;
}

TheoraDecoder::PacketResult TheoraDecoder::PacketIn(ogg_packet& packet)
{
    ogg_int64_t position = -1;
    int result = th_decode_packetin(m_Decoder, &packet, &position);
    if (result < 0)
        return PacketBad;
    m_GranulePosition = position;
    return result == TH_DUPFRAME ? PacketRepeat : PacketFrame;
}

bool TheoraDecoder::GetPicture(YuvPicture& picture)
{
    th_ycbcr_buffer buffer;
    if (th_decode_ycbcr_out(m_Decoder, buffer) != 0 || !buffer[0].data)
        return false;
    picture.y = buffer[0].data;
    picture.cb = buffer[1].data;
    picture.cr = buffer[2].data;
    picture.yStride = buffer[0].stride;
    picture.cStride = buffer[1].stride;
    picture.xShift = buffer[1].width < buffer[0].width ? 1 : 0;
    picture.yShift = buffer[1].height < buffer[0].height ? 1 : 0;
    picture.originX = static_cast<int>(m_Info.pic_x);
    picture.originY = static_cast<int>(m_Info.pic_y);
    picture.width = static_cast<int>(m_Info.pic_width);
    picture.height = static_cast<int>(m_Info.pic_height);
    // A stream whose headers contradict each other can decode frames of
    // another size than its picture.
    return PictureFitsPlanes(picture, buffer[0].width, buffer[0].height, buffer[1].width, buffer[1].height);
}

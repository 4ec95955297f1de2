#include "platform/FfmpegPictures.h"
#include "platform/FfmpegReader.h"
#include "testlib/SyntheticVideo.h"
#include "testlib/TempDir.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <gtest/gtest.h>
#include <opencv2/videoio.hpp>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr int kFrames = 60;

bool SameBytes(const cv::Mat& a, const cv::Mat& b)
{
    return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}

class FfmpegPicturesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!testlib::CanWrite(testlib::VideoFormat::H264Mp4))
            GTEST_SKIP() << "no H.264 writer";
        m_path = m_dir.File("pictures.mp4").string();
        if (!testlib::WriteEncoded(m_path, kFrames, "-c:v libx264 -g 12 -bf 2 -pix_fmt yuv420p"))
            GTEST_SKIP() << "ffmpeg could not write the video";
        cv::VideoCapture capture(m_path, cv::CAP_FFMPEG);
        for (cv::Mat frame; capture.read(frame);)
            m_expected.push_back(frame.clone());
        ASSERT_EQ(kFrames, static_cast<int>(m_expected.size()));
    }

    testlib::TempDir m_dir;
    std::string m_path;
    std::vector<cv::Mat> m_expected;
};

// A batch's readers follow one another: the next takes the pictures the one before let go, which
// still hold its frames' bytes (overwritten here, so that whatever a decoder reads before writing
// shows). Its frames must be those of a fresh decoder all the same, on one decoder and on the
// stretches' decoders, the first stretch on frame threads.
TEST_F(FfmpegPicturesTest, PicturesTakenAgainByTheNextReaderGiveTheSameFrames)
{
    struct tCase
    {
        int conversion, decoder, stretches;
    };
    platform::CPictureReuse batch;
    for (const auto& [conversion, decoder, stretches] :
         {tCase{1, 1, 0}, tCase{2, 3, 0}, tCase{2, 2, 3}, tCase{1, 1, 3}, tCase{2, 3, 0}})
    {
        SCOPED_TRACE(testing::Message() << conversion << " conversion, " << decoder << " decoder threads, "
                                        << stretches << " stretches");
        const platform::tPicturePoolCounts before = platform::PicturePoolCounts();
        platform::FillIdlePictures(0xA5);
        platform::CFfmpegReader reader;
        ASSERT_TRUE(reader.Open(m_path, conversion, decoder, stretches, size_t(64) << 20))
            << reader.GetLastError();
        cv::Mat frame;
        for (int i = 0; i < kFrames; ++i)
        {
            ASSERT_TRUE(reader.Read(frame)) << "frame " << i << ": " << reader.GetLastError();
            ASSERT_TRUE(SameBytes(m_expected[static_cast<size_t>(i)], frame)) << "frame " << i;
        }
        EXPECT_FALSE(reader.Read(frame));
        reader.Close();
        const platform::tPicturePoolCounts after = platform::PicturePoolCounts();
        // The first reader finds nothing to take again; every later one takes what it left.
        EXPECT_TRUE(before.idle == 0 || after.reused > before.reused) << "nothing taken again";
        EXPECT_GT(after.idle, 0u) << "the closed reader's pictures wait for the next one";
    }
}

// The pool keeps pictures only while something keeps it: after the batch and its readers, every
// idle picture goes back to the system; pictures of the reader's own size or more are never kept.
TEST_F(FfmpegPicturesTest, IdlePicturesGoOnceNothingKeepsThem)
{
    for (size_t own : {platform::CFfmpegReader::kOwnPictureBytes, size_t(0)})
    {
        SCOPED_TRACE(testing::Message() << "own pictures from " << own << " bytes");
        {
            platform::CPictureReuse batch;
            platform::CFfmpegReader reader;
            reader.SetOwnPictureBytes(own);
            ASSERT_TRUE(reader.Open(m_path, 2, 2, 2, size_t(64) << 20)) << reader.GetLastError();
            cv::Mat frame;
            while (reader.Read(frame))
            {
            }
            reader.Close();
            EXPECT_EQ(own > 0, platform::PicturePoolCounts().idle > 0);
        }
        EXPECT_EQ(0u, platform::PicturePoolCounts().idle);
        EXPECT_EQ(0u, platform::PicturePoolCounts().idleBytes);
    }
}

// A decoded frame may be let go after its decoder was freed and the batch ended: its memory must
// still be there until then (the sanitizer build sees a use after free), and then go, not linger.
TEST_F(FfmpegPicturesTest, AFrameLetGoAfterItsDecoderClosedIsFreedThen)
{
    for (const bool batchOutlivesFrame : {true, false})
    {
        SCOPED_TRACE(batchOutlivesFrame ? "let go during the batch" : "let go after the batch");
        AVFrame* frame = av_frame_alloc();
        ASSERT_NE(nullptr, frame);
        {
            auto batch = std::make_unique<platform::CPictureReuse>();
            AVFormatContext* format = nullptr;
            ASSERT_EQ(0, avformat_open_input(&format, m_path.c_str(), nullptr, nullptr));
            ASSERT_GE(avformat_find_stream_info(format, nullptr), 0);
            const AVCodec* codec = nullptr;
            const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
            ASSERT_GE(stream, 0);
            AVCodecContext* decoder = avcodec_alloc_context3(codec);
            ASSERT_GE(avcodec_parameters_to_context(decoder, format->streams[stream]->codecpar), 0);
            decoder->thread_count = 2;
            const size_t own = platform::CFfmpegReader::kOwnPictureBytes;
            platform::UsePooledPictures(decoder, &own);
            ASSERT_EQ(0, avcodec_open2(decoder, codec, nullptr));
            AVPacket* packet = av_packet_alloc();
            int got = AVERROR(EAGAIN);
            while (got == AVERROR(EAGAIN) && av_read_frame(format, packet) >= 0)
            {
                if (packet->stream_index == stream)
                    avcodec_send_packet(decoder, packet);
                av_packet_unref(packet);
                got = avcodec_receive_frame(decoder, frame);
            }
            ASSERT_EQ(0, got);
            av_packet_free(&packet);
            avcodec_free_context(&decoder);
            avformat_close_input(&format);
            const size_t idle = platform::PicturePoolCounts().idle;
            // The decoder's other pictures are back; the frame's is still its own to write.
            std::memset(frame->data[0], 0x5A, static_cast<size_t>(frame->linesize[0]) * frame->height);
            if (batchOutlivesFrame)
            {
                av_frame_free(&frame);
                EXPECT_EQ(idle + 1, platform::PicturePoolCounts().idle) << "kept for the batch's next reader";
            }
            batch.reset();
            EXPECT_EQ(0u, platform::PicturePoolCounts().idle);
        }
        av_frame_free(&frame);
        EXPECT_EQ(0u, platform::PicturePoolCounts().idle) << "a frame let go after the batch is not kept";
    }
}

} // namespace

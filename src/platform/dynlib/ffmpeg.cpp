// The decoder libraries' functions the media graph calls.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/mathematics.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "platform/dynlib/forward.h"

// libavutil
TESS_FORWARD(AvUtil, void, av_channel_layout_default, (AVChannelLayout* l, int n), (l, n))
TESS_FORWARD(AvUtil, void, av_channel_layout_uninit, (AVChannelLayout* l), (l))
TESS_FORWARD(AvUtil, AVFrame*, av_frame_alloc, (void), ())
TESS_FORWARD(AvUtil, void, av_frame_free, (AVFrame** f), (f))
TESS_FORWARD(AvUtil, int, av_frame_ref, (AVFrame* dst, const AVFrame* src), (dst, src))
TESS_FORWARD(AvUtil, void, av_frame_unref, (AVFrame* f), (f))
TESS_FORWARD(AvUtil, void, av_log_set_level, (int level), (level))
TESS_FORWARD(AvUtil, int64_t, av_rescale, (int64_t a, int64_t b, int64_t c), (a, b, c))
TESS_FORWARD(AvUtil, int64_t, av_rescale_q, (int64_t a, AVRational bq, AVRational cq), (a, bq, cq))

// libavcodec
TESS_FORWARD(AvCodec, AVPacket*, av_packet_alloc, (void), ())
TESS_FORWARD(AvCodec, void, av_packet_free, (AVPacket** p), (p))
TESS_FORWARD(AvCodec, AVCodecContext*, avcodec_alloc_context3, (const AVCodec* codec), (codec))
TESS_FORWARD(AvCodec, const AVCodec*, avcodec_find_decoder, (enum AVCodecID id), (id))
TESS_FORWARD(AvCodec, void, avcodec_flush_buffers, (AVCodecContext* c), (c))
TESS_FORWARD(AvCodec, void, avcodec_free_context, (AVCodecContext** c), (c))
TESS_FORWARD(AvCodec, int, avcodec_open2, (AVCodecContext* c, const AVCodec* codec, AVDictionary** options),
             (c, codec, options))
TESS_FORWARD(AvCodec, int, avcodec_parameters_to_context, (AVCodecContext* c, const AVCodecParameters* par),
             (c, par))
TESS_FORWARD(AvCodec, int, avcodec_receive_frame, (AVCodecContext* c, AVFrame* f), (c, f))
TESS_FORWARD(AvCodec, int, avcodec_send_packet, (AVCodecContext* c, const AVPacket* p), (c, p))

// libavformat
TESS_FORWARD(AvFormat, int, av_find_best_stream,
             (AVFormatContext* ic, enum AVMediaType type, int wanted, int related, const AVCodec** decoder, int flags),
             (ic, type, wanted, related, decoder, flags))
TESS_FORWARD(AvFormat, int, av_probe_input_buffer2,
             (AVIOContext* pb, const AVInputFormat** fmt, const char* url, void* logctx, unsigned int offset,
              unsigned int max_probe_size),
             (pb, fmt, url, logctx, offset, max_probe_size))
TESS_FORWARD(AvFormat, int, av_read_frame, (AVFormatContext* s, AVPacket* p), (s, p))
TESS_FORWARD(AvFormat, int, av_seek_frame, (AVFormatContext* s, int stream, int64_t ts, int flags),
             (s, stream, ts, flags))
TESS_FORWARD(AvFormat, void, avformat_close_input, (AVFormatContext** s), (s))
TESS_FORWARD(AvFormat, int, avformat_find_stream_info, (AVFormatContext* ic, AVDictionary** options), (ic, options))
TESS_FORWARD(AvFormat, int, avformat_open_input,
             (AVFormatContext** ps, const char* url, const AVInputFormat* fmt, AVDictionary** options),
             (ps, url, fmt, options))
TESS_FORWARD(AvFormat, int, avio_closep, (AVIOContext** s), (s))
TESS_FORWARD(AvFormat, int, avio_feof, (AVIOContext* s), (s))
TESS_FORWARD(AvFormat, int, avio_open, (AVIOContext** s, const char* url, int flags), (s, url, flags))

// libswresample
TESS_FORWARD(SwResample, int, swr_alloc_set_opts2,
             (struct SwrContext** ps, AVChannelLayout* outLayout, enum AVSampleFormat outFormat, int outRate,
              AVChannelLayout* inLayout, enum AVSampleFormat inFormat, int inRate, int logOffset, void* logCtx),
             (ps, outLayout, outFormat, outRate, inLayout, inFormat, inRate, logOffset, logCtx))
TESS_FORWARD(SwResample, int, swr_convert,
             (struct SwrContext* s, uint8_t** out, int outCount, const uint8_t** in, int inCount),
             (s, out, outCount, in, inCount))
TESS_FORWARD(SwResample, void, swr_free, (struct SwrContext** s), (s))
TESS_FORWARD(SwResample, int, swr_get_out_samples, (struct SwrContext* s, int inSamples), (s, inSamples))
TESS_FORWARD(SwResample, int, swr_init, (struct SwrContext* s), (s))

// libswscale
TESS_FORWARD(SwScale, void, sws_freeContext, (struct SwsContext* c), (c))
TESS_FORWARD(SwScale, struct SwsContext*, sws_getCachedContext,
             (struct SwsContext* c, int srcW, int srcH, enum AVPixelFormat srcFormat, int dstW, int dstH,
              enum AVPixelFormat dstFormat, int flags, SwsFilter* srcFilter, SwsFilter* dstFilter, const double* param),
             (c, srcW, srcH, srcFormat, dstW, dstH, dstFormat, flags, srcFilter, dstFilter, param))
TESS_FORWARD(SwScale, struct SwsContext*, sws_getContext,
             (int srcW, int srcH, enum AVPixelFormat srcFormat, int dstW, int dstH, enum AVPixelFormat dstFormat,
              int flags, SwsFilter* srcFilter, SwsFilter* dstFilter, const double* param),
             (srcW, srcH, srcFormat, dstW, dstH, dstFormat, flags, srcFilter, dstFilter, param))
TESS_FORWARD(SwScale, int, sws_scale,
             (struct SwsContext* c, const uint8_t* const srcSlice[], const int srcStride[], int srcSliceY,
              int srcSliceH, uint8_t* const dst[], const int dstStride[]),
             (c, srcSlice, srcStride, srcSliceY, srcSliceH, dst, dstStride))

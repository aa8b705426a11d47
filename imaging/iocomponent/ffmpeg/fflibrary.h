// FFmpeg's libraries (avformat, avcodec, swscale, avutil), loaded when the
// wrapper first needs them instead of linked: together with what they bring
// along they are some eighty libraries, which every program of the library
// (the viewer showing a photograph, the tests) loaded at its start, a good
// part of its start-up time and memory, though only video capture and AVI
// frames need them. Their headers are used at build time only.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

// Every entry point the wrapper calls.
#define QRCL_FFMPEG_ENTRIES(X)                                                                                     \
  X(av_dict_free) X(av_dict_set) X(av_find_best_stream) X(av_find_input_format) X(av_frame_alloc) X(av_frame_free) \
  X(av_frame_unref) X(av_free) X(av_freep) X(av_get_pix_fmt) X(av_image_check_size) X(av_image_get_linesize)       \
  X(av_log_set_level) X(av_malloc) X(av_packet_alloc) X(av_packet_free) X(av_packet_get_side_data)                \
  X(av_packet_new_side_data) X(av_packet_unref) X(av_pix_fmt_count_planes) X(av_pix_fmt_desc_get)                \
  X(av_pix_fmt_desc_get_id) X(av_read_frame) X(av_rescale_q) X(av_seek_frame) X(avcodec_alloc_context3)          \
  X(avcodec_find_decoder) X(avcodec_flush_buffers) X(avcodec_free_context) X(avcodec_open2)                      \
  X(avcodec_parameters_to_context) X(avcodec_receive_frame) X(avcodec_send_packet) X(avformat_alloc_context)    \
  X(avformat_close_input) X(avformat_find_stream_info) X(avformat_open_input) X(avio_alloc_context)              \
  X(avio_context_free) X(sws_freeContext) X(sws_getCachedContext) X(sws_getColorspaceDetails) X(sws_getContext)  \
  X(sws_isSupportedInput) X(sws_scale) X(sws_setColorspaceDetails)

struct TFFmpeg {
#define QRCL_FFMPEG_ENTRY(name) decltype(&::name) name = nullptr;
  QRCL_FFMPEG_ENTRIES(QRCL_FFMPEG_ENTRY)
#undef QRCL_FFMPEG_ENTRY
};

// The entry points, the libraries loaded on the first call (from any
// thread); null when a library or an entry point cannot be had.
const TFFmpeg* LoadFFmpeg();
// The same, for code that runs only once FFmpeg is needed: raises
// std::runtime_error when the libraries cannot be loaded (the readers'
// guards turn that into a failed read).
const TFFmpeg& FF();

// AVI frames decoded with FFmpeg (the reader declared in imavi.h).
#include "imaging/iocomponent/ffmpeg/imavi.h"


extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <atomic>
#include <exception>
#include <cstring>
#include <fstream>

#include "imaging/io/bmp/imdibexchange.h"
#include "imaging/io/common/ioerrors.h"
#include "imaging/io/common/ioguard.h"
#include "imaging/io/common/iolimits.h"
#include "imaging/iocomponent/ffmpeg/ffframe.h"
#include "imaging/iocomponent/ffmpeg/fflibrary.h"
#include "imaging/iocomponent/ffmpeg/ffsetup.h"
#include "imaging/io/iodefaults.h"
#include "imaging/io/ioparams.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "platform/classes.h"

namespace {

constexpr int kIoBufferSize = 32768;

int ReadPacket(void* opaque, uint8_t* buf, int size) {
  auto* s = static_cast<TStream*>(opaque);
  const int64_t n = s->Read(buf, size);
  return n <= 0 ? AVERROR_EOF : static_cast<int>(n);
}

int64_t SeekStream(void* opaque, int64_t offset, int whence) {
  auto* s = static_cast<TStream*>(opaque);
  switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE: return s->GetSize();
    case SEEK_SET: return offset < 0 ? -1 : s->Seek(offset, TSeekOrigin::soBeginning);
    case SEEK_CUR: return s->Seek(offset, TSeekOrigin::soCurrent);
    case SEEK_END: return s->Seek(offset, TSeekOrigin::soEnd);
    default: return -1;
  }
}

// The most bytes of 24-bit rows one byte of an AVI file is taken to decode
// to. Run-length frames can claim any size in two bytes (an "end of
// picture" code leaves every pixel as it was), and the strongest video
// coders code a flat key frame in a few bits a block: a black 4096 x 4096
// VP9 frame takes 1,354 bytes for 48 MiB of rows, about 37,000 to one; an
// H.264 one about 5,000 to one.
constexpr int64_t kAviMaxRatio = 65536;

// The frame size a stream declares, against the pixel budget, the sides a
// DIB header of the frame can hold and the file's bytes: a tiny file that
// claims a huge frame is refused before the decoder and the frame's rows
// ask for its memory. Small frames pass whatever the file holds.
void CheckAviFrameSize(int64_t Width, int64_t Height, int64_t FileBytes) {
  CheckImageHeader(Width, Height, 24, FileBytes, TIOImageLimits{65535, 65535, kAviMaxRatio, kIOSmallDecodeBytes});
}

}  // namespace

struct TAviFrameReader::TState {
  std::unique_ptr<TFileStream> File;
  TStream* Source = nullptr;
  AVIOContext* Io = nullptr;
  AVFormatContext* Format = nullptr;
  AVCodecContext* Codec = nullptr;
  int StreamIndex = -1;

  ~TState() {
    FF().avcodec_free_context(&Codec);
    FF().avformat_close_input(&Format);
    if (Io) {
      FF().av_freep(&Io->buffer);
      FF().avio_context_free(&Io);
    }
  }
};

int32_t AviFrameDelayOf(const TAviStreamInfo& Info) {
  if (Info.Rate <= 0 || Info.Scale <= 0) return 0;
  return static_cast<int32_t>(int64_t(1000) * Info.Scale / Info.Rate);
}

TAviFrameReader::TAviFrameReader() = default;
TAviFrameReader::~TAviFrameReader() = default;

void TAviFrameReader::Close() {
  state_.reset();
  info_ = TAviStreamInfo();
}

bool TAviFrameReader::IsOpen() const { return state_ != nullptr; }
const TAviStreamInfo& TAviFrameReader::Info() const { return info_; }

int32_t TAviFrameReader::Open(const std::string& FileName) {
  Close();
  std::unique_ptr<TFileStream> file;
  try {
    file = std::make_unique<TFileStream>(FileName, fmOpenRead | fmShareDenyWrite);
  } catch (...) {
    return 0;
  }
  const int32_t n = OpenStream(*file);
  if (state_) state_->File = std::move(file);
  return n;
}

int32_t TAviFrameReader::OpenStream(TStream& Stream) {
  Close();
  int32_t frames = 0;
  std::atomic<uint8_t> failed{0};
  ProgressRecord progress;
  progress.Aborting = &failed;
  GuardReader(progress, [&] { frames = OpenFrom(Stream); });
  return frames;
}

int32_t TAviFrameReader::OpenFrom(TStream& Stream) {
  QuietFFmpegLog();
  auto st = std::make_unique<TState>();
  st->Source = &Stream;
  Stream.SetPosition(0);
  auto* buffer = static_cast<uint8_t*>(FF().av_malloc(kIoBufferSize));
  if (!buffer) return 0;
  st->Io = FF().avio_alloc_context(buffer, kIoBufferSize, 0, &Stream, ReadPacket, nullptr, SeekStream);
  if (!st->Io) {
    FF().av_free(buffer);
    return 0;
  }
  st->Format = FF().avformat_alloc_context();
  if (!st->Format) return 0;
  st->Format->pb = st->Io;
  st->Format->flags |= AVFMT_FLAG_CUSTOM_IO;
  // Only the AVI demuxer, and no protocol: nothing in the file can make
  // FFmpeg open other files or addresses.
  FF().av_dict_set(&st->Format->metadata, "", nullptr, 0);
  AVDictionary* opts = nullptr;
  FF().av_dict_set(&opts, "format_whitelist", "avi", 0);
  FF().av_dict_set(&opts, "protocol_whitelist", "", 0);
  const AVInputFormat* avi = FF().av_find_input_format("avi");
  const int rc = FF().avformat_open_input(&st->Format, nullptr, avi, &opts);
  FF().av_dict_free(&opts);
  if (rc < 0) {
    st->Format = nullptr;  // freed by the failed open
    return 0;
  }
  // Probing the streams decodes frames: a video stream whose declared size
  // fails the check is set aside before, so that nothing of it is decoded,
  // and a file left without one fails with the reason.
  const int64_t fileBytes = Stream.GetSize();
  std::exception_ptr refused;
  bool usable = false;
  for (unsigned i = 0; i < st->Format->nb_streams; ++i) {
    AVStream* s = st->Format->streams[i];
    if (s->codecpar->codec_type != AVMEDIA_TYPE_VIDEO) continue;
    try {
      CheckAviFrameSize(s->codecpar->width, s->codecpar->height, fileBytes);
      usable = true;
    } catch (const EIOReadFailure&) {
      if (!refused) refused = std::current_exception();
      s->codecpar->codec_type = AVMEDIA_TYPE_UNKNOWN;
      s->codecpar->codec_id = AV_CODEC_ID_NONE;
      s->discard = AVDISCARD_ALL;
    }
  }
  if (!usable && refused) std::rethrow_exception(refused);
  const int probed = FindStreamInfoOnThisThread(st->Format);
  if (probed < 0) return 0;
  st->StreamIndex = FF().av_find_best_stream(st->Format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (st->StreamIndex < 0) return 0;
  AVStream* vs = st->Format->streams[st->StreamIndex];
  const AVCodec* codec = FF().avcodec_find_decoder(vs->codecpar->codec_id);
  if (!codec) return 0;
  // Probing may have found the size the frames really have.
  CheckAviFrameSize(vs->codecpar->width, vs->codecpar->height, fileBytes);
  st->Codec = FF().avcodec_alloc_context3(codec);
  if (!st->Codec || FF().avcodec_parameters_to_context(st->Codec, vs->codecpar) < 0) return 0;
  st->Codec->thread_count = 1;
  if (FF().avcodec_open2(st->Codec, codec, nullptr) < 0) return 0;
  TAviStreamInfo info;
  // The AVI demuxer gives the stream's dwScale / dwRate as its time base
  // and dwLength as its frame count.
  info.Rate = vs->time_base.den;
  info.Scale = vs->time_base.num;
  info.Length = vs->nb_frames > 0 ? vs->nb_frames : 0;
  if (info.Length <= 0 || info.Length > INT32_MAX) return 0;
  state_ = std::move(st);
  info_ = info;
  return static_cast<int32_t>(info.Length);
}

bool TAviFrameReader::ReadFrameDib(int32_t Index, std::unique_ptr<uint8_t[]>& Dib, size_t& DibSize) {
  Dib.reset();
  DibSize = 0;
  if (!state_ || Index < 0 || Index >= info_.Length) return false;
  TState& st = *state_;
  AVStream* vs = st.Format->streams[st.StreamIndex];
  // From the nearest key frame at or before the frame, decoding forward.
  // Palette frames carry their palette only with the first packet (or
  // with changes), so those decode from the start.
  const bool paletted = vs->codecpar->bits_per_coded_sample > 0 && vs->codecpar->bits_per_coded_sample <= 8;
  const int64_t target = paletted ? 0 : Index;
  if (FF().av_seek_frame(st.Format, st.StreamIndex, target, AVSEEK_FLAG_BACKWARD) < 0 &&
      FF().av_seek_frame(st.Format, st.StreamIndex, 0, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY) < 0)
    return false;
  FF().avcodec_flush_buffers(st.Codec);
  AVPacket* pkt = FF().av_packet_alloc();
  AVFrame* frame = FF().av_frame_alloc();
  AVFrame* found = nullptr;
  bool draining = false;
  bool paletteSent = false;
  int64_t guard = 0;
  while (!found && guard++ < info_.Length + 64) {
    if (!draining) {
      int r = FF().av_read_frame(st.Format, pkt);
      if (r < 0) {
        draining = true;
        FF().avcodec_send_packet(st.Codec, nullptr);
      } else {
        if (pkt->stream_index != st.StreamIndex) {
          FF().av_packet_unref(pkt);
          --guard;
          continue;
        }
        if (paletted && !paletteSent) {
          // The stream header's palette travels with the first packet only,
          // which a seek may have passed: hand it to the decoder again.
          const AVCodecParameters* par = vs->codecpar;
          // At most 256 entries: the decoder's palette holds no more, and a
          // header's bit count is not to be trusted beyond 8.
          const int bitsPerEntry = std::clamp(par->bits_per_coded_sample, 1, 8);
          const int entries = 1 << bitsPerEntry;
          const int bytes = std::min({entries * 4, AVPALETTE_SIZE, std::max(par->extradata_size, 0)});
          if (bytes >= 4 && !FF().av_packet_get_side_data(pkt, AV_PKT_DATA_PALETTE, nullptr)) {
            if (uint8_t* pal = FF().av_packet_new_side_data(pkt, AV_PKT_DATA_PALETTE, AVPALETTE_SIZE)) {
              // The block comes uncleared, and the decoder and the scaler
              // read all 256 entries: those the header does not give are
              // black.
              std::memset(pal, 0, AVPALETTE_SIZE);
              const uint8_t* src = par->extradata + par->extradata_size - bytes;
              for (int i = 0; i < bytes / 4; ++i) {
                uint32_t v;
                std::memcpy(&v, src + 4 * i, 4);
                v |= 0xFF000000u;
                std::memcpy(pal + 4 * i, &v, 4);
              }
            }
          }
          paletteSent = true;
        }
        FF().avcodec_send_packet(st.Codec, pkt);
        FF().av_packet_unref(pkt);
      }
    }
    bool got = false;
    while (FF().avcodec_receive_frame(st.Codec, frame) == 0) {
      got = true;
      const int64_t pts = frame->best_effort_timestamp;
      if (pts == AV_NOPTS_VALUE || pts >= Index) {
        found = frame;
        break;
      }
      FF().av_frame_unref(frame);
    }
    if (draining && !got) break;
  }
  bool ok = false;
  if (found && found->width > 0 && found->height > 0 && int64_t(found->width) * found->height <= kIOPixelBudget) {
    const int64_t w = found->width, h = found->height;
    const int64_t stride = ((w * 3) + 3) & ~int64_t(3);
    const size_t header = 40;
    // The scaler writes rows of its own layout, each with room for whole
    // blocks of pixels and spare room after the last (it writes past a
    // row's end); the DIB's packed bottom-up rows are copied from them.
    const size_t rowsApart = ScalerRowStride(w);
    const size_t room = ScalerOutputBytes(rowsApart, static_cast<size_t>(h));
    std::unique_ptr<uint8_t[]> rows(room != 0 ? new (std::nothrow) uint8_t[room] : nullptr);
    SwsContext* sws = rows ? FF().sws_getContext(found->width, found->height, static_cast<AVPixelFormat>(found->format),
                                            found->width, found->height, AV_PIX_FMT_BGR24, kAviScalerFlags, nullptr,
                                            nullptr, nullptr)
                           : nullptr;
    if (sws) {
      uint8_t* dst[4] = {rows.get(), nullptr, nullptr, nullptr};
      int dstStride[4] = {static_cast<int>(rowsApart), 0, 0, 0};
      const int converted = FF().sws_scale(sws, found->data, found->linesize, 0, found->height, dst, dstStride);
      FF().sws_freeContext(sws);
      DibSize = header + static_cast<size_t>(stride * h);
      if (converted == found->height) Dib.reset(new (std::nothrow) uint8_t[DibSize]());
      if (Dib) {
        uint8_t* bits = Dib.get() + header;
        for (int64_t y = 0; y < h; ++y)
          std::memcpy(bits + (h - 1 - y) * stride, rows.get() + static_cast<size_t>(y) * rowsApart,
                      static_cast<size_t>(w * 3));
        auto put32 = [&](size_t at, uint32_t v) { std::memcpy(Dib.get() + at, &v, 4); };
        put32(0, 40);
        put32(4, static_cast<uint32_t>(w));
        put32(8, static_cast<uint32_t>(h));
        const uint16_t planes = 1, bpp = 24;
        std::memcpy(Dib.get() + 12, &planes, 2);
        std::memcpy(Dib.get() + 14, &bpp, 2);
        put32(20, static_cast<uint32_t>(stride * h));
        ok = true;
      }
    }
  }
  FF().av_frame_free(&frame);
  FF().av_packet_free(&pkt);
  if (!ok) {
    Dib.reset();
    DibSize = 0;
  }
  return ok;
}

bool TAviFrameReader::ReadFrame(int32_t Index, TIMBitmap& Bitmap, TIOParamsVals& Params) {
  bool read = false;
  std::atomic<uint8_t> failed{0};
  ProgressRecord progress;
  progress.Aborting = &failed;
  GuardReader(progress, [&] { read = ReadFrameInto(Index, Bitmap, Params); });
  return read;
}

bool TAviFrameReader::ReadFrameInto(int32_t Index, TIMBitmap& Bitmap, TIOParamsVals& Params) {
  std::unique_ptr<uint8_t[]> dib;
  size_t size = 0;
  if (!ReadFrameDib(Index, dib, size))
    FailRead(kAviTagNoFrame, "the decoder gives no picture for frame " + std::to_string(Index), {Index});
  TIMBitmap decoded;
  const uint16_t bits = DecodeDIBToBitmap(dib.get(), size, decoded);
  dib.reset();
  if (decoded.IsEmpty()) FailRead(kIOTagAlloc, "frame " + std::to_string(Index), {Index});
  // A copy that cannot have its memory leaves the bitmap empty: a failed
  // read, not an empty picture.
  Bitmap.AssignFrom(decoded);
  if (Bitmap.Width() != decoded.Width() || Bitmap.Height() != decoded.Height())
    FailRead(kIOTagAlloc, "frame " + std::to_string(Index), {Index});
  Params.AviFrameCount = static_cast<int32_t>(info_.Length);
  Params.AviFrameDelay = AviFrameDelayOf(info_);
  switch (bits) {
    case 1: Params.BitsPerSample = 1; Params.SamplesPerPixel = 1; break;
    case 4: Params.BitsPerSample = 4; Params.SamplesPerPixel = 1; break;
    case 8: Params.BitsPerSample = 8; Params.SamplesPerPixel = 1; break;
    case 15: Params.BitsPerSample = 5; Params.SamplesPerPixel = 3; break;
    case 16: case 24: case 32: Params.BitsPerSample = 8; Params.SamplesPerPixel = 3; break;
    default: break;
  }
  Params.SetDpiX(DefaultDpiX);
  Params.SetDpiY(DefaultDpiY);
  Params.Width = Bitmap.Width();
  Params.Height = Bitmap.Height();
  Params.FreePalette();
  return true;
}

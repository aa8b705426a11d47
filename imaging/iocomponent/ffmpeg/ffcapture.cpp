#include "imaging/iocomponent/ffmpeg/ffcapture.h"


extern "C" {
#include <libavcodec/avcodec.h>
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
}

#include <atomic>
#include <cstring>

#include "imaging/io/common/iolimits.h"
#include "imaging/iocomponent/ffmpeg/fflibrary.h"
#include "imaging/iocomponent/ffmpeg/ffsetup.h"

namespace {

const AVInputFormat* FindInputDevice(const std::string& Name) {
  if (Name.empty()) return nullptr;
  const AVInputFormat* fmt = FF().av_find_input_format(Name.c_str());
  // Devices only: a file demuxer here would let an address name any file
  // or network resource.
  if (!fmt || !fmt->priv_class || !AV_IS_INPUT_DEVICE(fmt->priv_class->category)) return nullptr;
  return fmt;
}

// The bytes that may be read from `p` on: up to the end of the frame's
// buffer that holds it; 0 when no buffer of the frame does.
size_t BytesFrom(const AVFrame& f, const uint8_t* p) {
  auto within = [p](const AVBufferRef* b) -> size_t {
    if (!b || !b->data || p < b->data || p >= b->data + b->size) return 0;
    return static_cast<size_t>(b->data + b->size - p);
  };
  for (const AVBufferRef* b : f.buf)
    if (const size_t n = within(b)) return n;
  for (int i = 0; i < f.nb_extended_buf; ++i)
    if (const size_t n = within(f.extended_buf[i])) return n;
  return 0;
}

TVideoFramePlanes PlanesOf(const AVFrame& f) {
  TVideoFramePlanes planes;
  planes.Width = f.width;
  planes.Height = f.height;
  planes.PixelFormat = f.format;
  planes.FullRange = f.color_range == AVCOL_RANGE_JPEG;
  for (int i = 0; i < 4; ++i) {
    planes.Data[i] = f.data[i];
    planes.LineSize[i] = f.linesize[i];
    planes.PlaneBytes[i] = f.data[i] ? BytesFrom(f, f.data[i]) : 0;
  }
  return planes;
}

}  // namespace

std::vector<TVideoInputInfo> ListVideoInputs() {
  RegisterFFmpegDevices();
  std::vector<TVideoInputInfo> inputs;
  const AVInputFormat* v4l2 = FindInputDevice("v4l2");
  if (!v4l2) return inputs;
  AVDeviceInfoList* list = nullptr;
  if (ListFFmpegInputSources(v4l2, &list) >= 0 && list) {
    for (int i = 0; i < list->nb_devices; ++i) {
      const AVDeviceInfo* d = list->devices[i];
      if (!d || !d->device_name) continue;
      inputs.push_back({"v4l2", d->device_name, d->device_description ? d->device_description : d->device_name});
    }
  }
  FreeFFmpegDeviceList(&list);
  return inputs;
}

struct TCaptureSource::TState {
  AVFormatContext* Format = nullptr;
  AVCodecContext* Codec = nullptr;
  AVPacket* Packet = nullptr;
  AVFrame* Frame = nullptr;
  int StreamIndex = -1;
  AVRational TimeBase{1, 1000};
  int32_t Width = 0;
  int32_t Height = 0;
  bool Live = false;
  bool Draining = false;
  std::atomic<bool> Interrupted{false};
  TFrameConverter Converter;

  ~TState() {
    FF().av_frame_free(&Frame);
    FF().av_packet_free(&Packet);
    FF().avcodec_free_context(&Codec);
    FF().avformat_close_input(&Format);
  }

  static int InterruptCallback(void* opaque) { return static_cast<TState*>(opaque)->Interrupted.load() ? 1 : 0; }
};

namespace {

// A format context whose blocking reads give up once the state says so.
AVFormatContext* NewInterruptibleContext(void* State, int (*Callback)(void*)) {
  AVFormatContext* ctx = FF().avformat_alloc_context();
  if (!ctx) return nullptr;
  ctx->interrupt_callback.callback = Callback;
  ctx->interrupt_callback.opaque = State;
  return ctx;
}

}  // namespace

TCaptureSource::TCaptureSource() : state_(std::make_unique<TState>()) {}
TCaptureSource::~TCaptureSource() = default;

int32_t TCaptureSource::Width() const { return state_->Width; }
int32_t TCaptureSource::Height() const { return state_->Height; }
bool TCaptureSource::Live() const { return state_->Live; }
void TCaptureSource::SetInterrupted(bool Value) { state_->Interrupted.store(Value); }

std::unique_ptr<TCaptureSource> TCaptureSource::Open(const std::string& InputFormat, const std::string& Address) {
  RegisterFFmpegDevices();
  const AVInputFormat* fmt = FindInputDevice(InputFormat);
  if (!fmt) return nullptr;
  std::unique_ptr<TCaptureSource> source(new TCaptureSource());
  TState& st = *source->state_;
  // A filter graph makes its pictures on demand; every other device is a
  // piece of hardware delivering at its own rate.
  st.Live = std::strcmp(fmt->name, "lavfi") != 0;
  AVFormatContext* ctx = NewInterruptibleContext(&st, &TState::InterruptCallback);
  if (!ctx) return nullptr;
  // A camera read must not block: the reading thread has to notice a stop.
  if (st.Live) ctx->flags |= AVFMT_FLAG_NONBLOCK;
  if (FF().avformat_open_input(&ctx, Address.c_str(), fmt, nullptr) < 0) return nullptr;  // ctx freed by the failure
  st.Format = ctx;
  return source->Prepare() ? std::move(source) : nullptr;
}

std::unique_ptr<TCaptureSource> TCaptureSource::OpenFile(const std::string& FileName) {
  QuietFFmpegLog();
  std::unique_ptr<TCaptureSource> source(new TCaptureSource());
  TState& st = *source->state_;
  AVFormatContext* ctx = NewInterruptibleContext(&st, &TState::InterruptCallback);
  if (!ctx) return nullptr;
  AVDictionary* opts = nullptr;
  // Containers of camera and screen recordings; playlists and concatenation
  // lists, which name further files or addresses, are not among them.
  FF().av_dict_set(&opts, "format_whitelist", "avi,mov,mp4,m4a,3gp,3g2,mj2,matroska,webm,mpeg,mpegts,ogg,flv,asf", 0);
  FF().av_dict_set(&opts, "protocol_whitelist", "file", 0);
  const int rc = FF().avformat_open_input(&ctx, FileName.c_str(), nullptr, &opts);
  FF().av_dict_free(&opts);
  if (rc < 0) return nullptr;  // ctx freed by the failure
  st.Format = ctx;
  if (FindStreamInfoOnThisThread(ctx) < 0) return nullptr;
  return source->Prepare() ? std::move(source) : nullptr;
}

bool TCaptureSource::Prepare() {
  TState& st = *state_;
  st.StreamIndex = FF().av_find_best_stream(st.Format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (st.StreamIndex < 0) return false;
  const AVStream* vs = st.Format->streams[st.StreamIndex];
  const int64_t w = vs->codecpar->width, h = vs->codecpar->height;
  if (w < 1 || h < 1 || !WithinPixelBudget(w, h, kIOPixelBudget)) return false;
  const AVCodec* codec = FF().avcodec_find_decoder(vs->codecpar->codec_id);
  if (!codec) return false;
  st.Codec = FF().avcodec_alloc_context3(codec);
  if (!st.Codec || FF().avcodec_parameters_to_context(st.Codec, vs->codecpar) < 0) return false;
  st.Codec->thread_count = 1;
  if (FF().avcodec_open2(st.Codec, codec, nullptr) < 0) return false;
  st.Packet = FF().av_packet_alloc();
  st.Frame = FF().av_frame_alloc();
  if (!st.Packet || !st.Frame) return false;
  st.TimeBase = vs->time_base;
  st.Width = static_cast<int32_t>(w);
  st.Height = static_cast<int32_t>(h);
  return true;
}

TCaptureStep TCaptureSource::Next(TBgrFrame& Out, int64_t& TimeMs, int32_t& Error) {
  TState& st = *state_;
  Error = 0;
  for (;;) {
    int r = FF().avcodec_receive_frame(st.Codec, st.Frame);
    if (r == 0) {
      const TFrameConvertResult converted = st.Converter.Convert(PlanesOf(*st.Frame), Out);
      const int64_t ts = st.Frame->best_effort_timestamp;
      FF().av_frame_unref(st.Frame);
      if (converted != TFrameConvertResult::fcOk) {
        Error = kCaptureBadFrame;
        return TCaptureStep::csError;
      }
      TimeMs = (ts == AV_NOPTS_VALUE || st.TimeBase.num <= 0 || st.TimeBase.den <= 0)
                   ? kCaptureNoTime
                   : FF().av_rescale_q(ts, st.TimeBase, AVRational{1, 1000});
      return TCaptureStep::csFrame;
    }
    if (r == AVERROR_EOF) return TCaptureStep::csEnd;
    if (r != AVERROR(EAGAIN)) {
      Error = r;
      return TCaptureStep::csError;
    }
    if (st.Draining) return TCaptureStep::csEnd;
    r = FF().av_read_frame(st.Format, st.Packet);
    if (r == AVERROR(EAGAIN) || r == AVERROR_EXIT) return TCaptureStep::csAgain;
    if (r == AVERROR_EOF) {
      // The decoder hands out what it still holds, then says it is done.
      st.Draining = true;
      FF().avcodec_send_packet(st.Codec, nullptr);
      continue;
    }
    if (r < 0) {
      Error = r;
      return TCaptureStep::csError;
    }
    if (st.Packet->stream_index == st.StreamIndex) {
      r = FF().avcodec_send_packet(st.Codec, st.Packet);
      FF().av_packet_unref(st.Packet);
      // One damaged picture from a camera is skipped; anything else ends.
      if (r < 0 && r != AVERROR_INVALIDDATA && r != AVERROR(EAGAIN)) {
        Error = r;
        return TCaptureStep::csError;
      }
    } else {
      FF().av_packet_unref(st.Packet);
    }
  }
}

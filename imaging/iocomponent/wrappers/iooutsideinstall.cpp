#include "imaging/iocomponent/wrappers/iooutsideinstall.h"

#include <mutex>

#include "imaging/io/wrappers/iooutsiderecord.h"
#include "imaging/iocomponent/camera/imcamraw.h"
#include "imaging/iocomponent/jp2/jp2codec.h"

namespace {

void Install() {
  TOutsideLibraryCodecs& codecs = OutsideLibraryCodecs();
  codecs.IsJp2File = &IsJp2File;
  codecs.IsJ2kCodeStream = &IsJ2kCodeStream;
  codecs.ReadJ2k = &ReadJ2k;
  codecs.WriteJ2k = &WriteJ2k;
  codecs.IsRawStream = &IsRawStream;
  codecs.ReadRawStream = &ReadRawStream;
}

}  // namespace

void InstallOutsideLibraryCodecs() {
  static std::once_flag once;
  std::call_once(once, Install);
}

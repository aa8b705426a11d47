#include "imaging/io/iodefaults.h"

#include "imaging/io/ioregistry.h"

TTiffLzwDecompressor DefaultTiffLzwDecompressor = nullptr;
TTiffLzwCompressor DefaultTiffLzwCompressor = nullptr;
TGifLzwDecodeProc DefaultGifDecodeProc = nullptr;
TGifLzwEncodeProc DefaultGifEncodeProc = nullptr;
int32_t DefaultDpiX = 0;
int32_t DefaultDpiY = 0;
int32_t MetafileMaxSize = 0;
bool BufferedReadRelative = false;

namespace {
bool started = false;
}

void StartupIODefaults() {
  if (started) return;
  started = true;
  ImageTempDirectory.clear();
  FillFormatRegistry();
  DefaultDpiX = 300;
  DefaultDpiY = 300;
  QuantizerMethod = -1;
  NeuQuantQuality = -1;
  IccProfileConversion = false;
  CmykIccConversion = true;
  BufferedReadRelative = false;
  MetafileMaxSize = 8000;
  ConvertRowsProc = ConvertCmykRows;
}

void ShutdownIODefaults() {
  if (!started) return;
  started = false;
  FreePlugins();
  FreeFormatRegistry();
  InstallDefaultLzwCoders(nullptr, nullptr, nullptr, nullptr);
  DefaultDpiX = DefaultDpiY = 0;
  MetafileMaxSize = 0;
  ImageTempDirectory.clear();
  BufferedReadRelative = false;
}

void InstallDefaultLzwCoders(TTiffLzwDecompressor tiffDecompressor, TTiffLzwCompressor tiffCompressor,
                             TGifLzwDecodeProc gifDecode, TGifLzwEncodeProc gifEncode) {
  DefaultTiffLzwDecompressor = tiffDecompressor;
  DefaultTiffLzwCompressor = tiffCompressor;
  DefaultGifDecodeProc = gifDecode;
  DefaultGifEncodeProc = gifEncode;
}

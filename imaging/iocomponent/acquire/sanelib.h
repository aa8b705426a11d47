// The one border to the scanner library (SANE): starting and ending it,
// listing the scanners, and opening a scan with a request's settings. No
// other file calls the library; its types stay inside the wrapper.
//
// How a TScanRequest becomes device options (options a device lacks, or
// has switched off, are left alone; a value the device refuses fails the
// scan):
//   ResolutionX       -> "resolution" (and "x-resolution" where the device
//                        has separate ones), ResolutionY -> "y-resolution"
//   Mode              -> "mode": line art "Lineart" (else "Gray" at depth 1),
//                        gray "Gray", colour "Color"
//   Depth             -> "depth"
//   the area (mm)     -> "tl-x", "tl-y", "br-x", "br-y" when those options
//                        count in millimetres; a negative right or bottom
//                        edge becomes the option's largest value
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "imaging/iocomponent/acquire/scanjob.h"

struct TScanDeviceInfo {
  std::string Name;  // what opening the device takes
  std::string Vendor;
  std::string Model;
  std::string Type;
};

// Starts the library once; true while it runs. Later calls only answer.
bool SaneStartup();
// Ends the library when it was started.
void SaneShutdown();
bool SaneStarted();

// The scanners attached to this machine (network scanners are not asked
// for); false when the library is not started or the listing fails.
bool SaneListDevices(std::vector<TScanDeviceInfo>& Devices);

// Opens the named scanner and sets the request's options; the session
// closes the device when it is freed. nullptr with Error set on failure.
std::unique_ptr<TScanSession> SaneOpenScan(const std::string& DeviceName, const TScanRequest& Request,
                                           std::string& Error);

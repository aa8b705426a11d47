// Marker preparation of a JPEG save: the Photoshop resource block's
// resolution record, the IPTC resource, the EXIF and the XMP markers are
// brought in line with the parameters before the encoder writes them.
#pragma once

#include <cstdint>
#include <vector>

#include "imaging/io/ioparams.h"

// The Photoshop resource block Block ("Photoshop 3.0", 0, then "8BIM"
// resources) with its IPTC resource (0x0404) replaced by Resource (a whole
// "8BIM" resource; empty removes the IPTC resource). The other resources
// keep their order; a new IPTC resource goes at the end. False when Block
// is not such a block (nothing is written to Out then).
bool MergeIptcResource(const uint8_t* Block, int64_t Length, const std::vector<uint8_t>& Resource,
                       std::vector<uint8_t>& Out);

// Resolution patch, IPTC, EXIF and XMP markers of Params.JpegMarkers.
void PrepareJpegMarkers(TIOParamsVals& Params);

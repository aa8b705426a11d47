// The I/O component's side of the outside library codecs: it links the
// JPEG 2000 and camera raw libraries, and hands their codecs to the format
// table's record (imaging/io/wrappers/iooutsiderecord.h).
#pragma once

// Fills the record with the codecs of imaging/iocomponent/jp2 and
// imaging/iocomponent/camera. Runs once however often it is called; every
// component's constructor calls it.
void InstallOutsideLibraryCodecs();

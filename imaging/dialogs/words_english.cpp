// English words of the dialog word table, by word number.
#include "imaging/dialogs/wordrows.h"

namespace detail {

const DialogWordRow kEnglishWords = std::to_array<const char*>({
    "Preview",  // 0
    "Original",  // 1
    "Result",  // 2
    "OK",  // 3
    "Cancel",  // 4
    "Lock preview",  // 5
    "Copy Result to Original",  // 6
    "Contrast",  // 7
    "Brightness",  // 8
    "Hue",  // 9
    "Saturation",  // 10
    "Value",  // 11
    "Base color",  // 12
    "New color",  // 13
    "Luminosity",  // 14
    "Red",  // 15
    "Green",  // 16
    "Blue",  // 17
    "Filter values",  // 18
    "Presets",  // 19
    "Divisor",  // 20
    "Load",  // 21
    "Save",  // 22
    "Equalization",  // 23
    "Threshold",  // 24
    "Equalize",  // 25
    "Histogram",  // 26
    "Gray",  // 27
    "Light",  // 28
    "Left",  // 29
    "Top",  // 30
    "Width",  // 31
    "Height",  // 32
    "Color",  // 33
    "Original image quantity",  // 34
    "Lens",  // 35
    "Refraction",  // 36
    "Parameters Preview",  // 37
    "Quality",  // 38
    "DCT method",  // 39
    "Smoothing factor",  // 40
    "Gray scale",  // 41
    "Optimal Huffman",  // 42
    "Original size",  // 43
    "Compressed size",  // 44
    "Advanced",  // 45
    "Progressive",  // 46
    "Compression",  // 47
    "Image index",  // 48
    "Photometric",  // 49
    "Scanned document info",  // 50
    "Name",  // 51
    "Description",  // 52
    "Page name",  // 53
    "Page number",  // 54
    "of",  // 55
    "Horiz. Position (inch)",  // 56
    "Vert. Position (inch)",  // 57
    "Colors",  // 58
    "Transparent",  // 59
    "Transparent color",  // 60
    "Interlaced",  // 61
    "Background",  // 62
    "Horiz. Position",  // 63
    "Vert. Position",  // 64
    "Delay time",  // 65
    "Filter",  // 66
    "Wave",  // 67
    "Amplitude",  // 68
    "Wave length",  // 69
    "Phase",  // 70
    "Reflective",  // 71
    "User filter",  // 72
    "Morphing filters",  // 73
    "Window size",  // 74
    "Maximum",  // 75
    "Minimum",  // 76
    "Opening",  // 77
    "Closing",  // 78
    "Rotate",  // 79
    "Flip",  // 80
    "Horizontal",  // 81
    "Vertical",  // 82
    "Frequency domain image",  // 83
    "Select the region to clean",  // 84
    "Clear",  // 85
    "Reset",  // 86
    "Animate",  // 87
    "Load filter",  // 88
    "Save filter",  // 89
    "Bump map",  // 90
    "Print",  // 91
    "Margins",  // 92
    "inches",  // 93
    "Right",  // 94
    "Bottom",  // 95
    "Position",  // 96
    "Size",  // 97
    "Normal",  // 98
    "Fit to page",  // 99
    "Stretch to page",  // 100
    "Specified size",  // 101
    "Gamma correction",  // 102
    "Value",  // 103
    "Print Setup",  // 104
    "Left Margin",  // 105
    "Top Margin",  // 106
    "Right Margin",  // 107
    "Bottom Margin",  // 108
    "Location/size",  // 109
    "Top Left",  // 110
    "Top Center",  // 111
    "Top Right",  // 112
    "Center Left",  // 113
    "Center",  // 114
    "Center Right",  // 115
    "Bottom Left",  // 116
    "Bottom Center",  // 117
    "Bottom Right",  // 118
    "Close",  // 119
    "Apply",  // 120
    "Measure Units",  // 121
    "Units",  // 122
    "Rate",  // 123
    "All graphics",  // 124
    "Video for Windows",  // 125
    "File",  // 126
    "Mem",  // 127
    "Automatically updates your preview with the changes you have selected",  // 128
    "Print All",  // 129
    "Print Selected",  // 130
    "Common Graphic Files",  // 131
    "All Files",  // 132
    "HSV",  // 133
    "HSL",  // 134
    "RGB",  // 135
    "FFT",  // 136
    "Sharpen",  // 137
    "Channels",  // 138
    "pixel",  // 139
    "frames",  // 140
    "bit",  // 141
    "byte",  // 142
    "dpi",  // 143
    "KB",  // 144
    "Fit",  // 145
});

}  // namespace detail

// Swedish words of the dialog word table, by word number.
#include "imaging/dialogs/wordrows.h"

namespace detail {

const DialogWordRow kSwedishWords = std::to_array<const char*>({
    "Granska",  // 0 Preview
    "Original",  // 1 Original
    "Resultat",  // 2 Result
    "OK",  // 3 OK
    "Avbryt",  // 4 Cancel
    "Lås förhandsgranskning",  // 5 Lock preview
    "Kopiera resultat till original",  // 6 Copy Result to Original
    "Kontrast",  // 7 Contrast
    "Ljusstyrka",  // 8 Brightness
    "Nyans",  // 9 Hue
    "Mättnad",  // 10 Saturation
    "Värde",  // 11 Value
    "Grundfärg",  // 12 Base color
    "Ny färg",  // 13 New color
    "Luminans",  // 14 Luminosity
    "Röd",  // 15 Red
    "Grön",  // 16 Green
    "Blå",  // 17 Blue
    "Filtervärden",  // 18 Filter values
    "Förinställningar",  // 19 Presets
    "Divisor",  // 20 Divisor
    "Läs in",  // 21 Load
    "Spara",  // 22 Save
    "Utjämning",  // 23 Equalization
    "Tröskel",  // 24 Threshold
    "Utjämna",  // 25 Equalize
    "Histogram",  // 26 Histogram
    "Grå",  // 27 Gray
    "Ljus",  // 28 Light
    "Vänster",  // 29 Left
    "Överkant",  // 30 Top
    "Bredd",  // 31 Width
    "Höjd",  // 32 Height
    "Färg",  // 33 Color
    "Andel av originalbild",  // 34 Original image quantity
    "Lins",  // 35 Lens
    "Brytning",  // 36 Refraction
    "Förhandsgranska parametrar",  // 37 Parameters Preview
    "Kvalitet",  // 38 Quality
    "DCT-metod",  // 39 DCT method
    "Utjämningsfaktor",  // 40 Smoothing factor
    "Gråskala",  // 41 Gray scale
    "Optimal Huffman",  // 42 Optimal Huffman
    "Originalstorlek",  // 43 Original size
    "Komprimerad storlek",  // 44 Compressed size
    "Avancerat",  // 45 Advanced
    "Progressiv",  // 46 Progressive
    "Komprimering",  // 47 Compression
    "Bildindex",  // 48 Image index
    "Fotometrisk",  // 49 Photometric
    "Info om skannat dokument",  // 50 Scanned document info
    "Namn",  // 51 Name
    "Beskrivning",  // 52 Description
    "Sidnamn",  // 53 Page name
    "Sidnummer",  // 54 Page number
    "av",  // 55 of
    "Horis. position (tum)",  // 56 Horiz. Position (inch)
    "Vert. position (tum)",  // 57 Vert. Position (inch)
    "Färger",  // 58 Colors
    "Transparent",  // 59 Transparent
    "Transparent färg",  // 60 Transparent color
    "Sammanflätad",  // 61 Interlaced
    "Bakgrund",  // 62 Background
    "Horis. position",  // 63 Horiz. Position
    "Vert. position",  // 64 Vert. Position
    "Fördröjning",  // 65 Delay time
    "Filter",  // 66 Filter
    "Våg",  // 67 Wave
    "Amplitud",  // 68 Amplitude
    "Våglängd",  // 69 Wave length
    "Fas",  // 70 Phase
    "Reflekterande",  // 71 Reflective
    "Användarfilter",  // 72 User filter
    "Morfologiska filter",  // 73 Morphing filters
    "Fönsterstorlek",  // 74 Window size
    "Maximum",  // 75 Maximum
    "Minimum",  // 76 Minimum
    "Öppning",  // 77 Opening
    "Stängning",  // 78 Closing
    "Rotera",  // 79 Rotate
    "Vänd",  // 80 Flip
    "Horisontell",  // 81 Horizontal
    "Vertikal",  // 82 Vertical
    "Bild i frekvensdomänen",  // 83 Frequency domain image
    "Välj området som ska rensas",  // 84 Select the region to clean
    "Rensa",  // 85 Clear
    "Återställ",  // 86 Reset
    "Animera",  // 87 Animate
    "Läs in filter",  // 88 Load filter
    "Spara filter",  // 89 Save filter
    "Reliefkarta",  // 90 Bump map
    "Skriv ut",  // 91 Print
    "Marginaler",  // 92 Margins
    "tum",  // 93 inches
    "Höger",  // 94 Right
    "Nederkant",  // 95 Bottom
    "Position",  // 96 Position
    "Storlek",  // 97 Size
    "Normal",  // 98 Normal
    "Anpassa till sidan",  // 99 Fit to page
    "Sträck ut till sidan",  // 100 Stretch to page
    "Angiven storlek",  // 101 Specified size
    "Gammakorrigering",  // 102 Gamma correction
    "Värde",  // 103 Value
    "Utskriftsformat",  // 104 Print Setup
    "Vänstermarginal",  // 105 Left Margin
    "Övre marginal",  // 106 Top Margin
    "Högermarginal",  // 107 Right Margin
    "Nedre marginal",  // 108 Bottom Margin
    "Position/storlek",  // 109 Location/size
    "Övre vänster",  // 110 Top Left
    "Övre mitten",  // 111 Top Center
    "Övre höger",  // 112 Top Right
    "Mitten vänster",  // 113 Center Left
    "Mitten",  // 114 Center
    "Mitten höger",  // 115 Center Right
    "Nedre vänster",  // 116 Bottom Left
    "Nedre mitten",  // 117 Bottom Center
    "Nedre höger",  // 118 Bottom Right
    "Stäng",  // 119 Close
    "Verkställ",  // 120 Apply
    "Måttenheter",  // 121 Measure Units
    "Enheter",  // 122 Units
    "Proportion",  // 123 Rate
    "All grafik",  // 124 All graphics
    "Video for Windows",  // 125 Video for Windows
    "Fil",  // 126 File
    "Minne",  // 127 Mem
    "Uppdaterar förhandsgranskningen automatiskt med de ändringar du valt",  // 128 Automatically updates your preview with the changes you have selected
    "Skriv ut alla",  // 129 Print All
    "Skriv ut markerade",  // 130 Print Selected
    "Vanliga grafikfiler",  // 131 Common Graphic Files
    "Alla filer",  // 132 All Files
    "HSV",  // 133 HSV
    "HSL",  // 134 HSL
    "RGB",  // 135 RGB
    "FFT",  // 136 FFT
    "Skärpa",  // 137 Sharpen
    "Kanaler",  // 138 Channels
    "pixel",  // 139 pixel
    "frames",  // 140 frames
    "bit",  // 141 bit
    "byte",  // 142 byte
    "dpi",  // 143 dpi
    "KB",  // 144 KB
    "Fit",  // 145 Fit
});

}  // namespace detail

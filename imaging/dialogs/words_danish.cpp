// Danish words of the dialog word table, by word number.
#include "imaging/dialogs/wordrows.h"

namespace detail {

const DialogWordRow kDanishWords = std::to_array<const char*>({
    "Visning",  // 0 Preview
    "Original",  // 1 Original
    "Resultat",  // 2 Result
    "OK",  // 3 OK
    "Annuller",  // 4 Cancel
    "Lås visning",  // 5 Lock preview
    "Kopiér resultat til original",  // 6 Copy Result to Original
    "Kontrast",  // 7 Contrast
    "Lysstyrke",  // 8 Brightness
    "Nuance",  // 9 Hue
    "Mætning",  // 10 Saturation
    "Værdi",  // 11 Value
    "Grundfarve",  // 12 Base color
    "Ny farve",  // 13 New color
    "Luminans",  // 14 Luminosity
    "Rød",  // 15 Red
    "Grøn",  // 16 Green
    "Blå",  // 17 Blue
    "Filterværdier",  // 18 Filter values
    "Forudindstillinger",  // 19 Presets
    "Divisor",  // 20 Divisor
    "Indlæs",  // 21 Load
    "Gem",  // 22 Save
    "Udligning",  // 23 Equalization
    "Tærskel",  // 24 Threshold
    "Udlign",  // 25 Equalize
    "Histogram",  // 26 Histogram
    "Grå",  // 27 Gray
    "Lys",  // 28 Light
    "Venstre",  // 29 Left
    "Top",  // 30 Top
    "Bredde",  // 31 Width
    "Højde",  // 32 Height
    "Farve",  // 33 Color
    "Andel af originalbillede",  // 34 Original image quantity
    "Linse",  // 35 Lens
    "Lysbrydning",  // 36 Refraction
    "Visning af parametre",  // 37 Parameters Preview
    "Kvalitet",  // 38 Quality
    "DCT-metode",  // 39 DCT method
    "Udglatningsfaktor",  // 40 Smoothing factor
    "Gråtoner",  // 41 Gray scale
    "Optimal Huffman",  // 42 Optimal Huffman
    "Original størrelse",  // 43 Original size
    "Komprimeret størrelse",  // 44 Compressed size
    "Avanceret",  // 45 Advanced
    "Progressiv",  // 46 Progressive
    "Komprimering",  // 47 Compression
    "Billedindeks",  // 48 Image index
    "Fotometrisk",  // 49 Photometric
    "Info om scannet dokument",  // 50 Scanned document info
    "Navn",  // 51 Name
    "Beskrivelse",  // 52 Description
    "Sidenavn",  // 53 Page name
    "Sidenummer",  // 54 Page number
    "af",  // 55 of
    "Vandr. position (tommer)",  // 56 Horiz. Position (inch)
    "Lodr. position (tommer)",  // 57 Vert. Position (inch)
    "Farver",  // 58 Colors
    "Gennemsigtig",  // 59 Transparent
    "Gennemsigtig farve",  // 60 Transparent color
    "Sammenflettet",  // 61 Interlaced
    "Baggrund",  // 62 Background
    "Vandr. position",  // 63 Horiz. Position
    "Lodr. position",  // 64 Vert. Position
    "Forsinkelse",  // 65 Delay time
    "Filter",  // 66 Filter
    "Bølge",  // 67 Wave
    "Amplitude",  // 68 Amplitude
    "Bølgelængde",  // 69 Wave length
    "Fase",  // 70 Phase
    "Reflekterende",  // 71 Reflective
    "Brugerfilter",  // 72 User filter
    "Morfologiske filtre",  // 73 Morphing filters
    "Vinduesstørrelse",  // 74 Window size
    "Maksimum",  // 75 Maximum
    "Minimum",  // 76 Minimum
    "Åbning",  // 77 Opening
    "Lukning",  // 78 Closing
    "Rotér",  // 79 Rotate
    "Vend",  // 80 Flip
    "Vandret",  // 81 Horizontal
    "Lodret",  // 82 Vertical
    "Billede i frekvensdomænet",  // 83 Frequency domain image
    "Vælg det område, der skal renses",  // 84 Select the region to clean
    "Ryd",  // 85 Clear
    "Nulstil",  // 86 Reset
    "Animér",  // 87 Animate
    "Indlæs filter",  // 88 Load filter
    "Gem filter",  // 89 Save filter
    "Reliefkort",  // 90 Bump map
    "Udskriv",  // 91 Print
    "Margener",  // 92 Margins
    "tommer",  // 93 inches
    "Højre",  // 94 Right
    "Bund",  // 95 Bottom
    "Position",  // 96 Position
    "Størrelse",  // 97 Size
    "Normal",  // 98 Normal
    "Tilpas til side",  // 99 Fit to page
    "Stræk til side",  // 100 Stretch to page
    "Angivet størrelse",  // 101 Specified size
    "Gammakorrektion",  // 102 Gamma correction
    "Værdi",  // 103 Value
    "Udskriftsopsætning",  // 104 Print Setup
    "Venstre margen",  // 105 Left Margin
    "Topmargen",  // 106 Top Margin
    "Højre margen",  // 107 Right Margin
    "Bundmargen",  // 108 Bottom Margin
    "Placering/størrelse",  // 109 Location/size
    "Øverst til venstre",  // 110 Top Left
    "Øverst i midten",  // 111 Top Center
    "Øverst til højre",  // 112 Top Right
    "Midt til venstre",  // 113 Center Left
    "Midt",  // 114 Center
    "Midt til højre",  // 115 Center Right
    "Nederst til venstre",  // 116 Bottom Left
    "Nederst i midten",  // 117 Bottom Center
    "Nederst til højre",  // 118 Bottom Right
    "Luk",  // 119 Close
    "Anvend",  // 120 Apply
    "Måleenheder",  // 121 Measure Units
    "Enheder",  // 122 Units
    "Hastighed",  // 123 Rate
    "Al grafik",  // 124 All graphics
    "Video for Windows",  // 125 Video for Windows
    "Fil",  // 126 File
    "Hukommelse",  // 127 Mem
    "Opdaterer automatisk visningen med de ændringer, du har valgt",  // 128 Automatically updates your preview with the changes you have selected
    "Udskriv alle",  // 129 Print All
    "Udskriv valgte",  // 130 Print Selected
    "Almindelige grafikfiler",  // 131 Common Graphic Files
    "Alle filer",  // 132 All Files
    "HSV",  // 133 HSV
    "HSL",  // 134 HSL
    "RGB",  // 135 RGB
    "FFT",  // 136 FFT
    "Skarphed",  // 137 Sharpen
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

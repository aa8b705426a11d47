// Dutch words of the dialog word table, by word number.
#include "imaging/dialogs/wordrows.h"

namespace detail {

const DialogWordRow kDutchWords = std::to_array<const char*>({
    "Voorbeeld",  // 0 Preview
    "Origineel",  // 1 Original
    "Resultaat",  // 2 Result
    "OK",  // 3 OK
    "Annuleren",  // 4 Cancel
    "Voorbeeld vergrendelen",  // 5 Lock preview
    "Resultaat overnemen in origineel",  // 6 Copy Result to Original
    "Contrast",  // 7 Contrast
    "Helderheid",  // 8 Brightness
    "Tint",  // 9 Hue
    "Verzadiging",  // 10 Saturation
    "Waarde",  // 11 Value
    "Basiskleur",  // 12 Base color
    "Nieuwe kleur",  // 13 New color
    "Lichtsterkte",  // 14 Luminosity
    "Rood",  // 15 Red
    "Groen",  // 16 Green
    "Blauw",  // 17 Blue
    "Filterwaarden",  // 18 Filter values
    "Voorinstellingen",  // 19 Presets
    "Deler",  // 20 Divisor
    "Laden",  // 21 Load
    "Opslaan",  // 22 Save
    "Egalisatie",  // 23 Equalization
    "Drempel",  // 24 Threshold
    "Egaliseren",  // 25 Equalize
    "Histogram",  // 26 Histogram
    "Grijs",  // 27 Gray
    "Licht",  // 28 Light
    "Links",  // 29 Left
    "Boven",  // 30 Top
    "Breedte",  // 31 Width
    "Hoogte",  // 32 Height
    "Kleur",  // 33 Color
    "Aandeel originele afbeelding",  // 34 Original image quantity
    "Lens",  // 35 Lens
    "Breking",  // 36 Refraction
    "Voorbeeld parameters",  // 37 Parameters Preview
    "Kwaliteit",  // 38 Quality
    "DCT-methode",  // 39 DCT method
    "Afvlakfactor",  // 40 Smoothing factor
    "Grijswaarden",  // 41 Gray scale
    "Optimale Huffman",  // 42 Optimal Huffman
    "Oorspronkelijke grootte",  // 43 Original size
    "Gecomprimeerde grootte",  // 44 Compressed size
    "Geavanceerd",  // 45 Advanced
    "Progressief",  // 46 Progressive
    "Compressie",  // 47 Compression
    "Afbeeldingsindex",  // 48 Image index
    "Fotometrisch",  // 49 Photometric
    "Info gescand document",  // 50 Scanned document info
    "Naam",  // 51 Name
    "Beschrijving",  // 52 Description
    "Paginanaam",  // 53 Page name
    "Paginanummer",  // 54 Page number
    "van",  // 55 of
    "Horiz. positie (inch)",  // 56 Horiz. Position (inch)
    "Vert. positie (inch)",  // 57 Vert. Position (inch)
    "Kleuren",  // 58 Colors
    "Transparant",  // 59 Transparent
    "Transparante kleur",  // 60 Transparent color
    "Interlaced",  // 61 Interlaced
    "Achtergrond",  // 62 Background
    "Horiz. positie",  // 63 Horiz. Position
    "Vert. positie",  // 64 Vert. Position
    "Vertraging",  // 65 Delay time
    "Filter",  // 66 Filter
    "Golf",  // 67 Wave
    "Amplitude",  // 68 Amplitude
    "Golflengte",  // 69 Wave length
    "Fase",  // 70 Phase
    "Reflecterend",  // 71 Reflective
    "Gebruikersfilter",  // 72 User filter
    "Morfologische filters",  // 73 Morphing filters
    "Venstergrootte",  // 74 Window size
    "Maximum",  // 75 Maximum
    "Minimum",  // 76 Minimum
    "Opening",  // 77 Opening
    "Sluiting",  // 78 Closing
    "Draaien",  // 79 Rotate
    "Spiegelen",  // 80 Flip
    "Horizontaal",  // 81 Horizontal
    "Verticaal",  // 82 Vertical
    "Afbeelding in frequentiedomein",  // 83 Frequency domain image
    "Selecteer het gebied om op te schonen",  // 84 Select the region to clean
    "Wissen",  // 85 Clear
    "Herstellen",  // 86 Reset
    "Animeren",  // 87 Animate
    "Filter laden",  // 88 Load filter
    "Filter opslaan",  // 89 Save filter
    "Reliefkaart",  // 90 Bump map
    "Afdrukken",  // 91 Print
    "Marges",  // 92 Margins
    "inch",  // 93 inches
    "Rechts",  // 94 Right
    "Onder",  // 95 Bottom
    "Positie",  // 96 Position
    "Grootte",  // 97 Size
    "Normaal",  // 98 Normal
    "Passend op pagina",  // 99 Fit to page
    "Uitrekken tot pagina",  // 100 Stretch to page
    "Opgegeven grootte",  // 101 Specified size
    "Gammacorrectie",  // 102 Gamma correction
    "Waarde",  // 103 Value
    "Afdrukinstellingen",  // 104 Print Setup
    "Linkermarge",  // 105 Left Margin
    "Bovenmarge",  // 106 Top Margin
    "Rechtermarge",  // 107 Right Margin
    "Ondermarge",  // 108 Bottom Margin
    "Positie/grootte",  // 109 Location/size
    "Linksboven",  // 110 Top Left
    "Midden boven",  // 111 Top Center
    "Rechtsboven",  // 112 Top Right
    "Midden links",  // 113 Center Left
    "Midden",  // 114 Center
    "Midden rechts",  // 115 Center Right
    "Linksonder",  // 116 Bottom Left
    "Midden onder",  // 117 Bottom Center
    "Rechtsonder",  // 118 Bottom Right
    "Sluiten",  // 119 Close
    "Toepassen",  // 120 Apply
    "Maateenheden",  // 121 Measure Units
    "Eenheden",  // 122 Units
    "Rate",  // 123 Rate
    "Alle afbeeldingen",  // 124 All graphics
    "Video for Windows",  // 125 Video for Windows
    "Bestand",  // 126 File
    "Geheugen",  // 127 Mem
    "Werkt het voorbeeld automatisch bij met de gekozen wijzigingen",  // 128 Automatically updates your preview with the changes you have selected
    "Alles afdrukken",  // 129 Print All
    "Selectie afdrukken",  // 130 Print Selected
    "Gangbare afbeeldingsbestanden",  // 131 Common Graphic Files
    "Alle bestanden",  // 132 All Files
    "HSV",  // 133 HSV
    "HSL",  // 134 HSL
    "RGB",  // 135 RGB
    "FFT",  // 136 FFT
    "Verscherpen",  // 137 Sharpen
    "Kanalen",  // 138 Channels
    "pixel",  // 139 pixel
    "frames",  // 140 frames
    "bit",  // 141 bit
    "byte",  // 142 byte
    "dpi",  // 143 dpi
    "KB",  // 144 KB
    "Fit",  // 145 Fit
});

}  // namespace detail

// German words of the dialog word table, by word number.
#include "imaging/dialogs/wordrows.h"

namespace detail {

const DialogWordRow kGermanWords = std::to_array<const char*>({
    "Vorschau",  // 0 Preview
    "Quelle",  // 1 Original
    "Ergebnis",  // 2 Result
    "OK",  // 3 OK
    "Abbrechen",  // 4 Cancel
    "Vorschau sperren",  // 5 Lock preview
    "Ergebnis in Quelle kopieren",  // 6 Copy Result to Original
    "Kontrast",  // 7 Contrast
    "Helligkeit",  // 8 Brightness
    "Farbton",  // 9 Hue
    "Sättigung",  // 10 Saturation
    "Wert",  // 11 Value
    "Grundfarbe",  // 12 Base color
    "Neue Farbe",  // 13 New color
    "Luminanz",  // 14 Luminosity
    "Rot",  // 15 Red
    "Grün",  // 16 Green
    "Blau",  // 17 Blue
    "Filterwerte",  // 18 Filter values
    "Vorgaben",  // 19 Presets
    "Divisor",  // 20 Divisor
    "Laden",  // 21 Load
    "Speichern",  // 22 Save
    "Ausgleich",  // 23 Equalization
    "Schwellwert",  // 24 Threshold
    "Ausgleichen",  // 25 Equalize
    "Histogramm",  // 26 Histogram
    "Grau",  // 27 Gray
    "Licht",  // 28 Light
    "Links",  // 29 Left
    "Oben",  // 30 Top
    "Breite",  // 31 Width
    "Höhe",  // 32 Height
    "Farbe",  // 33 Color
    "Anteil des Originalbildes",  // 34 Original image quantity
    "Linse",  // 35 Lens
    "Brechung",  // 36 Refraction
    "Parametervorschau",  // 37 Parameters Preview
    "Qualität",  // 38 Quality
    "DCT-Verfahren",  // 39 DCT method
    "Glättungsfaktor",  // 40 Smoothing factor
    "Graustufen",  // 41 Gray scale
    "Optimaler Huffman",  // 42 Optimal Huffman
    "Originalgröße",  // 43 Original size
    "Komprimierte Größe",  // 44 Compressed size
    "Erweitert",  // 45 Advanced
    "Progressiv",  // 46 Progressive
    "Komprimierung",  // 47 Compression
    "Bildindex",  // 48 Image index
    "Photometrie",  // 49 Photometric
    "Info zum gescannten Dokument",  // 50 Scanned document info
    "Name",  // 51 Name
    "Beschreibung",  // 52 Description
    "Seitenname",  // 53 Page name
    "Seitennummer",  // 54 Page number
    "von",  // 55 of
    "Horiz. Position (Zoll)",  // 56 Horiz. Position (inch)
    "Vert. Position (Zoll)",  // 57 Vert. Position (inch)
    "Farben",  // 58 Colors
    "Transparent",  // 59 Transparent
    "Transparente Farbe",  // 60 Transparent color
    "Interlaced",  // 61 Interlaced
    "Hintergrund",  // 62 Background
    "Horiz. Position",  // 63 Horiz. Position
    "Vert. Position",  // 64 Vert. Position
    "Verzögerung",  // 65 Delay time
    "Filter",  // 66 Filter
    "Welle",  // 67 Wave
    "Amplitude",  // 68 Amplitude
    "Wellenlänge",  // 69 Wave length
    "Phase",  // 70 Phase
    "Spiegelnd",  // 71 Reflective
    "Benutzerfilter",  // 72 User filter
    "Morphologische Filter",  // 73 Morphing filters
    "Fenstergröße",  // 74 Window size
    "Maximum",  // 75 Maximum
    "Minimum",  // 76 Minimum
    "Öffnung",  // 77 Opening
    "Schließung",  // 78 Closing
    "Drehen",  // 79 Rotate
    "Spiegeln",  // 80 Flip
    "Horizontal",  // 81 Horizontal
    "Vertikal",  // 82 Vertical
    "Bild im Frequenzbereich",  // 83 Frequency domain image
    "Zu bereinigenden Bereich auswählen",  // 84 Select the region to clean
    "Löschen",  // 85 Clear
    "Zurücksetzen",  // 86 Reset
    "Animieren",  // 87 Animate
    "Filter laden",  // 88 Load filter
    "Filter speichern",  // 89 Save filter
    "Bump-Map",  // 90 Bump map
    "Drucken",  // 91 Print
    "Ränder",  // 92 Margins
    "Zoll",  // 93 inches
    "Rechts",  // 94 Right
    "Unten",  // 95 Bottom
    "Position",  // 96 Position
    "Größe",  // 97 Size
    "Normal",  // 98 Normal
    "An Seite anpassen",  // 99 Fit to page
    "Auf Seite strecken",  // 100 Stretch to page
    "Angegebene Größe",  // 101 Specified size
    "Gammakorrektur",  // 102 Gamma correction
    "Wert",  // 103 Value
    "Druckeinrichtung",  // 104 Print Setup
    "Linker Rand",  // 105 Left Margin
    "Oberer Rand",  // 106 Top Margin
    "Rechter Rand",  // 107 Right Margin
    "Unterer Rand",  // 108 Bottom Margin
    "Position/Größe",  // 109 Location/size
    "Oben links",  // 110 Top Left
    "Oben Mitte",  // 111 Top Center
    "Oben rechts",  // 112 Top Right
    "Mitte links",  // 113 Center Left
    "Mitte",  // 114 Center
    "Mitte rechts",  // 115 Center Right
    "Unten links",  // 116 Bottom Left
    "Unten Mitte",  // 117 Bottom Center
    "Unten rechts",  // 118 Bottom Right
    "Schließen",  // 119 Close
    "Übernehmen",  // 120 Apply
    "Maßeinheiten",  // 121 Measure Units
    "Einheiten",  // 122 Units
    "Rate",  // 123 Rate
    "Alle Grafiken",  // 124 All graphics
    "Video for Windows",  // 125 Video for Windows
    "Datei",  // 126 File
    "Speicher",  // 127 Mem
    "Aktualisiert die Vorschau automatisch mit den gewählten Änderungen",  // 128 Automatically updates your preview with the changes you have selected
    "Alle drucken",  // 129 Print All
    "Auswahl drucken",  // 130 Print Selected
    "Gängige Grafikdateien",  // 131 Common Graphic Files
    "Alle Dateien",  // 132 All Files
    "HSV",  // 133 HSV
    "HSL",  // 134 HSL
    "RGB",  // 135 RGB
    "FFT",  // 136 FFT
    "Schärfen",  // 137 Sharpen
    "Kanäle",  // 138 Channels
    "pixel",  // 139 pixel
    "frames",  // 140 frames
    "bit",  // 141 bit
    "byte",  // 142 byte
    "dpi",  // 143 dpi
    "KB",  // 144 KB
    "Fit",  // 145 Fit
});

}  // namespace detail

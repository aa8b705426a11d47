// Czech words of the dialog word table, by word number.
#include "imaging/dialogs/wordrows.h"

namespace detail {

const DialogWordRow kCzechWords = std::to_array<const char*>({
    "Náhled",  // 0 Preview
    "Originál",  // 1 Original
    "Výsledek",  // 2 Result
    "OK",  // 3 OK
    "Storno",  // 4 Cancel
    "Zamknout náhled",  // 5 Lock preview
    "Kopírovat výsledek do originálu",  // 6 Copy Result to Original
    "Kontrast",  // 7 Contrast
    "Jas",  // 8 Brightness
    "Odstín",  // 9 Hue
    "Sytost",  // 10 Saturation
    "Hodnota",  // 11 Value
    "Základní barva",  // 12 Base color
    "Nová barva",  // 13 New color
    "Světelnost",  // 14 Luminosity
    "Červená",  // 15 Red
    "Zelená",  // 16 Green
    "Modrá",  // 17 Blue
    "Hodnoty filtru",  // 18 Filter values
    "Předvolby",  // 19 Presets
    "Dělitel",  // 20 Divisor
    "Načíst",  // 21 Load
    "Uložit",  // 22 Save
    "Vyrovnání",  // 23 Equalization
    "Práh",  // 24 Threshold
    "Vyrovnat",  // 25 Equalize
    "Histogram",  // 26 Histogram
    "Šedá",  // 27 Gray
    "Světlo",  // 28 Light
    "Vlevo",  // 29 Left
    "Nahoře",  // 30 Top
    "Šířka",  // 31 Width
    "Výška",  // 32 Height
    "Barva",  // 33 Color
    "Podíl původního obrázku",  // 34 Original image quantity
    "Čočka",  // 35 Lens
    "Lom",  // 36 Refraction
    "Náhled parametrů",  // 37 Parameters Preview
    "Kvalita",  // 38 Quality
    "Metoda DCT",  // 39 DCT method
    "Faktor vyhlazení",  // 40 Smoothing factor
    "Stupně šedi",  // 41 Gray scale
    "Optimální Huffman",  // 42 Optimal Huffman
    "Původní velikost",  // 43 Original size
    "Komprimovaná velikost",  // 44 Compressed size
    "Rozšířené",  // 45 Advanced
    "Progresivní",  // 46 Progressive
    "Komprese",  // 47 Compression
    "Index obrázku",  // 48 Image index
    "Fotometrie",  // 49 Photometric
    "Informace o naskenovaném dokumentu",  // 50 Scanned document info
    "Název",  // 51 Name
    "Popis",  // 52 Description
    "Název stránky",  // 53 Page name
    "Číslo stránky",  // 54 Page number
    "z",  // 55 of
    "Vodor. pozice (palce)",  // 56 Horiz. Position (inch)
    "Svislá pozice (palce)",  // 57 Vert. Position (inch)
    "Barvy",  // 58 Colors
    "Průhledný",  // 59 Transparent
    "Průhledná barva",  // 60 Transparent color
    "Prokládaný",  // 61 Interlaced
    "Pozadí",  // 62 Background
    "Vodor. pozice",  // 63 Horiz. Position
    "Svislá pozice",  // 64 Vert. Position
    "Doba zpoždění",  // 65 Delay time
    "Filtr",  // 66 Filter
    "Vlna",  // 67 Wave
    "Amplituda",  // 68 Amplitude
    "Vlnová délka",  // 69 Wave length
    "Fáze",  // 70 Phase
    "Odrazivý",  // 71 Reflective
    "Uživatelský filtr",  // 72 User filter
    "Morfologické filtry",  // 73 Morphing filters
    "Velikost okna",  // 74 Window size
    "Maximum",  // 75 Maximum
    "Minimum",  // 76 Minimum
    "Otevření",  // 77 Opening
    "Uzavření",  // 78 Closing
    "Otočit",  // 79 Rotate
    "Překlopit",  // 80 Flip
    "Vodorovně",  // 81 Horizontal
    "Svisle",  // 82 Vertical
    "Obraz ve frekvenční oblasti",  // 83 Frequency domain image
    "Vyberte oblast k vyčištění",  // 84 Select the region to clean
    "Vymazat",  // 85 Clear
    "Obnovit",  // 86 Reset
    "Animovat",  // 87 Animate
    "Načíst filtr",  // 88 Load filter
    "Uložit filtr",  // 89 Save filter
    "Reliéfní mapa",  // 90 Bump map
    "Tisk",  // 91 Print
    "Okraje",  // 92 Margins
    "palce",  // 93 inches
    "Vpravo",  // 94 Right
    "Dole",  // 95 Bottom
    "Pozice",  // 96 Position
    "Velikost",  // 97 Size
    "Normální",  // 98 Normal
    "Přizpůsobit stránce",  // 99 Fit to page
    "Roztáhnout na stránku",  // 100 Stretch to page
    "Zadaná velikost",  // 101 Specified size
    "Korekce gama",  // 102 Gamma correction
    "Hodnota",  // 103 Value
    "Nastavení tisku",  // 104 Print Setup
    "Levý okraj",  // 105 Left Margin
    "Horní okraj",  // 106 Top Margin
    "Pravý okraj",  // 107 Right Margin
    "Dolní okraj",  // 108 Bottom Margin
    "Umístění/velikost",  // 109 Location/size
    "Vlevo nahoře",  // 110 Top Left
    "Nahoře uprostřed",  // 111 Top Center
    "Vpravo nahoře",  // 112 Top Right
    "Vlevo uprostřed",  // 113 Center Left
    "Uprostřed",  // 114 Center
    "Vpravo uprostřed",  // 115 Center Right
    "Vlevo dole",  // 116 Bottom Left
    "Dole uprostřed",  // 117 Bottom Center
    "Vpravo dole",  // 118 Bottom Right
    "Zavřít",  // 119 Close
    "Použít",  // 120 Apply
    "Měrné jednotky",  // 121 Measure Units
    "Jednotky",  // 122 Units
    "Kvalita",  // 123 Rate
    "Všechny obrázky",  // 124 All graphics
    "Video for Windows",  // 125 Video for Windows
    "Soubor",  // 126 File
    "Paměť",  // 127 Mem
    "Automaticky aktualizuje náhled podle zvolených změn",  // 128 Automatically updates your preview with the changes you have selected
    "Tisknout vše",  // 129 Print All
    "Tisknout vybrané",  // 130 Print Selected
    "Běžné grafické soubory",  // 131 Common Graphic Files
    "Všechny soubory",  // 132 All Files
    "HSV",  // 133 HSV
    "HSL",  // 134 HSL
    "RGB",  // 135 RGB
    "FFT",  // 136 FFT
    "Doostřit",  // 137 Sharpen
    "Kanály",  // 138 Channels
    "pixel",  // 139 pixel
    "frames",  // 140 frames
    "bit",  // 141 bit
    "byte",  // 142 byte
    "dpi",  // 143 dpi
    "KB",  // 144 KB
    "Fit",  // 145 Fit
});

}  // namespace detail

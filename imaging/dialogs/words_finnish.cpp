// Finnish words of the dialog word table, by word number.
#include "imaging/dialogs/wordrows.h"

namespace detail {

const DialogWordRow kFinnishWords = std::to_array<const char*>({
    "Esikatselu",  // 0 Preview
    "Alkuperäinen",  // 1 Original
    "Kohde",  // 2 Result
    "OK",  // 3 OK
    "Peruuta",  // 4 Cancel
    "Lukitse esikatselu",  // 5 Lock preview
    "Kopioi kohde alkuperäiseen",  // 6 Copy Result to Original
    "Kontrasti",  // 7 Contrast
    "Kirkkaus",  // 8 Brightness
    "Sävy",  // 9 Hue
    "Kylläisyys",  // 10 Saturation
    "Arvo",  // 11 Value
    "Perusväri",  // 12 Base color
    "Uusi väri",  // 13 New color
    "Luminanssi",  // 14 Luminosity
    "Punainen",  // 15 Red
    "Vihreä",  // 16 Green
    "Sininen",  // 17 Blue
    "Suodatinarvot",  // 18 Filter values
    "Esiasetukset",  // 19 Presets
    "Jakaja",  // 20 Divisor
    "Lataa",  // 21 Load
    "Tallenna",  // 22 Save
    "Tasoitus",  // 23 Equalization
    "Kynnys",  // 24 Threshold
    "Tasoita",  // 25 Equalize
    "Histogrammi",  // 26 Histogram
    "Harmaa",  // 27 Gray
    "Valo",  // 28 Light
    "Vasen",  // 29 Left
    "Ylä",  // 30 Top
    "Leveys",  // 31 Width
    "Korkeus",  // 32 Height
    "Väri",  // 33 Color
    "Alkuperäisen kuvan osuus",  // 34 Original image quantity
    "Linssi",  // 35 Lens
    "Taittuminen",  // 36 Refraction
    "Parametrien esikatselu",  // 37 Parameters Preview
    "Laatu",  // 38 Quality
    "DCT-menetelmä",  // 39 DCT method
    "Pehmennyskerroin",  // 40 Smoothing factor
    "Harmaasävy",  // 41 Gray scale
    "Optimaalinen Huffman",  // 42 Optimal Huffman
    "Alkuperäinen koko",  // 43 Original size
    "Pakattu koko",  // 44 Compressed size
    "Lisäasetukset",  // 45 Advanced
    "Progressiivinen",  // 46 Progressive
    "Pakkaus",  // 47 Compression
    "Kuvan indeksi",  // 48 Image index
    "Fotometrinen",  // 49 Photometric
    "Skannatun asiakirjan tiedot",  // 50 Scanned document info
    "Nimi",  // 51 Name
    "Kuvaus",  // 52 Description
    "Sivun nimi",  // 53 Page name
    "Sivunumero",  // 54 Page number
    "/",  // 55 of
    "Vaakasijainti (tuumaa)",  // 56 Horiz. Position (inch)
    "Pystysijainti (tuumaa)",  // 57 Vert. Position (inch)
    "Värit",  // 58 Colors
    "Läpinäkyvä",  // 59 Transparent
    "Läpinäkyvä väri",  // 60 Transparent color
    "Lomitettu",  // 61 Interlaced
    "Tausta",  // 62 Background
    "Vaakasijainti",  // 63 Horiz. Position
    "Pystysijainti",  // 64 Vert. Position
    "Viive",  // 65 Delay time
    "Suodatin",  // 66 Filter
    "Aalto",  // 67 Wave
    "Amplitudi",  // 68 Amplitude
    "Aallonpituus",  // 69 Wave length
    "Vaihe",  // 70 Phase
    "Heijastava",  // 71 Reflective
    "Käyttäjän suodatin",  // 72 User filter
    "Morfologiset suodattimet",  // 73 Morphing filters
    "Ikkunan koko",  // 74 Window size
    "Maksimi",  // 75 Maximum
    "Minimi",  // 76 Minimum
    "Avaus",  // 77 Opening
    "Sulkeminen",  // 78 Closing
    "Kierrä",  // 79 Rotate
    "Käännä",  // 80 Flip
    "Vaaka",  // 81 Horizontal
    "Pysty",  // 82 Vertical
    "Taajuustason kuva",  // 83 Frequency domain image
    "Valitse puhdistettava alue",  // 84 Select the region to clean
    "Tyhjennä",  // 85 Clear
    "Palauta",  // 86 Reset
    "Animoi",  // 87 Animate
    "Lataa suodatin",  // 88 Load filter
    "Tallenna suodatin",  // 89 Save filter
    "Kohokartta",  // 90 Bump map
    "Tulosta",  // 91 Print
    "Reunukset",  // 92 Margins
    "tuumaa",  // 93 inches
    "Oikea",  // 94 Right
    "Ala",  // 95 Bottom
    "Sijainti",  // 96 Position
    "Koko",  // 97 Size
    "Normaali",  // 98 Normal
    "Sovita sivulle",  // 99 Fit to page
    "Venytä sivulle",  // 100 Stretch to page
    "Määritetty koko",  // 101 Specified size
    "Gammakorjaus",  // 102 Gamma correction
    "Arvo",  // 103 Value
    "Tulostusasetukset",  // 104 Print Setup
    "Vasen reunus",  // 105 Left Margin
    "Yläreunus",  // 106 Top Margin
    "Oikea reunus",  // 107 Right Margin
    "Alareunus",  // 108 Bottom Margin
    "Sijainti/koko",  // 109 Location/size
    "Ylhäällä vasemmalla",  // 110 Top Left
    "Ylhäällä keskellä",  // 111 Top Center
    "Ylhäällä oikealla",  // 112 Top Right
    "Keskellä vasemmalla",  // 113 Center Left
    "Keskellä",  // 114 Center
    "Keskellä oikealla",  // 115 Center Right
    "Alhaalla vasemmalla",  // 116 Bottom Left
    "Alhaalla keskellä",  // 117 Bottom Center
    "Alhaalla oikealla",  // 118 Bottom Right
    "Sulje",  // 119 Close
    "Käytä",  // 120 Apply
    "Mittayksiköt",  // 121 Measure Units
    "Yksiköt",  // 122 Units
    "Laatu",  // 123 Rate
    "Kaikki grafiikka",  // 124 All graphics
    "Video for Windows",  // 125 Video for Windows
    "Tiedosto",  // 126 File
    "Muisti",  // 127 Mem
    "Päivittää esikatselun automaattisesti valitsemillasi muutoksilla",  // 128 Automatically updates your preview with the changes you have selected
    "Tulosta kaikki",  // 129 Print All
    "Tulosta valitut",  // 130 Print Selected
    "Yleiset grafiikkatiedostot",  // 131 Common Graphic Files
    "Kaikki tiedostot",  // 132 All Files
    "HSV",  // 133 HSV
    "HSL",  // 134 HSL
    "RGB",  // 135 RGB
    "FFT",  // 136 FFT
    "Terävöitä",  // 137 Sharpen
    "Kanavat",  // 138 Channels
    "pixel",  // 139 pixel
    "frames",  // 140 frames
    "bit",  // 141 bit
    "byte",  // 142 byte
    "dpi",  // 143 dpi
    "KB",  // 144 KB
    "Fit",  // 145 Fit
});

}  // namespace detail

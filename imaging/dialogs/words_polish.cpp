// Polish words of the dialog word table, by word number.
#include "imaging/dialogs/wordrows.h"

namespace detail {

const DialogWordRow kPolishWords = std::to_array<const char*>({
    "Podgląd",  // 0 Preview
    "Źródło",  // 1 Original
    "Rezultat",  // 2 Result
    "OK",  // 3 OK
    "Anuluj",  // 4 Cancel
    "Zablokuj podgląd",  // 5 Lock preview
    "Kopiuj rezultat do źródła",  // 6 Copy Result to Original
    "Kontrast",  // 7 Contrast
    "Jasność",  // 8 Brightness
    "Odcień",  // 9 Hue
    "Nasycenie",  // 10 Saturation
    "Wartość",  // 11 Value
    "Kolor bazowy",  // 12 Base color
    "Nowy kolor",  // 13 New color
    "Luminancja",  // 14 Luminosity
    "Czerwony",  // 15 Red
    "Zielony",  // 16 Green
    "Niebieski",  // 17 Blue
    "Wartości filtra",  // 18 Filter values
    "Ustawienia predefiniowane",  // 19 Presets
    "Dzielnik",  // 20 Divisor
    "Wczytaj",  // 21 Load
    "Zapisz",  // 22 Save
    "Wyrównanie",  // 23 Equalization
    "Próg",  // 24 Threshold
    "Wyrównaj",  // 25 Equalize
    "Histogram",  // 26 Histogram
    "Szary",  // 27 Gray
    "Światło",  // 28 Light
    "Lewo",  // 29 Left
    "Góra",  // 30 Top
    "Szerokość",  // 31 Width
    "Wysokość",  // 32 Height
    "Kolor",  // 33 Color
    "Udział obrazu źródłowego",  // 34 Original image quantity
    "Soczewka",  // 35 Lens
    "Załamanie",  // 36 Refraction
    "Podgląd parametrów",  // 37 Parameters Preview
    "Jakość",  // 38 Quality
    "Metoda DCT",  // 39 DCT method
    "Współczynnik wygładzania",  // 40 Smoothing factor
    "Skala szarości",  // 41 Gray scale
    "Optymalny Huffman",  // 42 Optimal Huffman
    "Rozmiar oryginalny",  // 43 Original size
    "Rozmiar po kompresji",  // 44 Compressed size
    "Zaawansowane",  // 45 Advanced
    "Progresywny",  // 46 Progressive
    "Kompresja",  // 47 Compression
    "Indeks obrazu",  // 48 Image index
    "Fotometria",  // 49 Photometric
    "Informacje o zeskanowanym dokumencie",  // 50 Scanned document info
    "Nazwa",  // 51 Name
    "Opis",  // 52 Description
    "Nazwa strony",  // 53 Page name
    "Numer strony",  // 54 Page number
    "z",  // 55 of
    "Poz. pozioma (cale)",  // 56 Horiz. Position (inch)
    "Poz. pionowa (cale)",  // 57 Vert. Position (inch)
    "Kolory",  // 58 Colors
    "Przezroczysty",  // 59 Transparent
    "Kolor przezroczysty",  // 60 Transparent color
    "Z przeplotem",  // 61 Interlaced
    "Tło",  // 62 Background
    "Poz. pozioma",  // 63 Horiz. Position
    "Poz. pionowa",  // 64 Vert. Position
    "Czas opóźnienia",  // 65 Delay time
    "Filtr",  // 66 Filter
    "Fala",  // 67 Wave
    "Amplituda",  // 68 Amplitude
    "Długość fali",  // 69 Wave length
    "Faza",  // 70 Phase
    "Odbijający",  // 71 Reflective
    "Filtr użytkownika",  // 72 User filter
    "Filtry morfologiczne",  // 73 Morphing filters
    "Rozmiar okna",  // 74 Window size
    "Maksimum",  // 75 Maximum
    "Minimum",  // 76 Minimum
    "Otwarcie",  // 77 Opening
    "Zamknięcie",  // 78 Closing
    "Obróć",  // 79 Rotate
    "Odbij",  // 80 Flip
    "Poziomo",  // 81 Horizontal
    "Pionowo",  // 82 Vertical
    "Obraz w dziedzinie częstotliwości",  // 83 Frequency domain image
    "Zaznacz obszar do wyczyszczenia",  // 84 Select the region to clean
    "Wyczyść",  // 85 Clear
    "Resetuj",  // 86 Reset
    "Animuj",  // 87 Animate
    "Wczytaj filtr",  // 88 Load filter
    "Zapisz filtr",  // 89 Save filter
    "Mapa wypukłości",  // 90 Bump map
    "Drukuj",  // 91 Print
    "Marginesy",  // 92 Margins
    "cale",  // 93 inches
    "Prawo",  // 94 Right
    "Dół",  // 95 Bottom
    "Położenie",  // 96 Position
    "Rozmiar",  // 97 Size
    "Normalny",  // 98 Normal
    "Dopasuj do strony",  // 99 Fit to page
    "Rozciągnij na stronę",  // 100 Stretch to page
    "Określony rozmiar",  // 101 Specified size
    "Korekcja gamma",  // 102 Gamma correction
    "Wartość",  // 103 Value
    "Ustawienia wydruku",  // 104 Print Setup
    "Lewy margines",  // 105 Left Margin
    "Górny margines",  // 106 Top Margin
    "Prawy margines",  // 107 Right Margin
    "Dolny margines",  // 108 Bottom Margin
    "Położenie/rozmiar",  // 109 Location/size
    "Lewy górny",  // 110 Top Left
    "Środkowy górny",  // 111 Top Center
    "Prawy górny",  // 112 Top Right
    "Lewy środkowy",  // 113 Center Left
    "Środek",  // 114 Center
    "Prawy środkowy",  // 115 Center Right
    "Lewy dolny",  // 116 Bottom Left
    "Środkowy dolny",  // 117 Bottom Center
    "Prawy dolny",  // 118 Bottom Right
    "Zamknij",  // 119 Close
    "Zastosuj",  // 120 Apply
    "Jednostki miary",  // 121 Measure Units
    "Jednostki",  // 122 Units
    nullptr,  // 123 Rate (none: the look-up shows the English word)
    "Wszystkie grafiki",  // 124 All graphics
    "Video for Windows",  // 125 Video for Windows
    "Plik",  // 126 File
    "Pamięć",  // 127 Mem
    "Automatycznie aktualizuje podgląd o wybrane zmiany",  // 128 Automatically updates your preview with the changes you have selected
    "Drukuj wszystko",  // 129 Print All
    "Drukuj zaznaczone",  // 130 Print Selected
    "Popularne pliki graficzne",  // 131 Common Graphic Files
    "Wszystkie pliki",  // 132 All Files
    "HSV",  // 133 HSV
    "HSL",  // 134 HSL
    "RGB",  // 135 RGB
    "FFT",  // 136 FFT
    "Wyostrz",  // 137 Sharpen
    "Kanały",  // 138 Channels
    "pixel",  // 139 pixel
    "frames",  // 140 frames
    "bit",  // 141 bit
    "byte",  // 142 byte
    "dpi",  // 143 dpi
    "KB",  // 144 KB
    "Fit",  // 145 Fit
});

}  // namespace detail

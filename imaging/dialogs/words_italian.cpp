// Italian words of the dialog word table, by word number.
#include "imaging/dialogs/wordrows.h"

namespace detail {

const DialogWordRow kItalianWords = std::to_array<const char*>({
    "Anteprima",  // 0 Preview
    "Originale",  // 1 Original
    "Elaborata",  // 2 Result
    "OK",  // 3 OK
    "Annulla",  // 4 Cancel
    "Blocca anteprima",  // 5 Lock preview
    "Copia il risultato nell'originale",  // 6 Copy Result to Original
    "Contrasto",  // 7 Contrast
    "Luminosità",  // 8 Brightness
    "Tonalità",  // 9 Hue
    "Saturazione",  // 10 Saturation
    "Valore",  // 11 Value
    "Colore base",  // 12 Base color
    "Nuovo colore",  // 13 New color
    "Luminanza",  // 14 Luminosity
    "Rosso",  // 15 Red
    "Verde",  // 16 Green
    "Blu",  // 17 Blue
    "Valori del filtro",  // 18 Filter values
    "Predefiniti",  // 19 Presets
    "Divisore",  // 20 Divisor
    "Carica",  // 21 Load
    "Salva",  // 22 Save
    "Equalizzazione",  // 23 Equalization
    "Soglia",  // 24 Threshold
    "Equalizza",  // 25 Equalize
    "Istogramma",  // 26 Histogram
    "Grigio",  // 27 Gray
    "Luce",  // 28 Light
    "Sinistra",  // 29 Left
    "Alto",  // 30 Top
    "Larghezza",  // 31 Width
    "Altezza",  // 32 Height
    "Colore",  // 33 Color
    "Quantità dell'immagine originale",  // 34 Original image quantity
    "Lente",  // 35 Lens
    "Rifrazione",  // 36 Refraction
    "Anteprima parametri",  // 37 Parameters Preview
    "Qualità",  // 38 Quality
    "Metodo DCT",  // 39 DCT method
    "Fattore di smussatura",  // 40 Smoothing factor
    "Scala di grigi",  // 41 Gray scale
    "Huffman ottimizzato",  // 42 Optimal Huffman
    "Dimensione originale",  // 43 Original size
    "Dimensione compressa",  // 44 Compressed size
    "Avanzate",  // 45 Advanced
    "Progressivo",  // 46 Progressive
    "Compressione",  // 47 Compression
    "Indice immagine",  // 48 Image index
    "Fotometria",  // 49 Photometric
    "Informazioni sul documento acquisito",  // 50 Scanned document info
    "Nome",  // 51 Name
    "Descrizione",  // 52 Description
    "Nome pagina",  // 53 Page name
    "Numero pagina",  // 54 Page number
    "di",  // 55 of
    "Posizione orizz. (pollici)",  // 56 Horiz. Position (inch)
    "Posizione vert. (pollici)",  // 57 Vert. Position (inch)
    "Colori",  // 58 Colors
    "Trasparente",  // 59 Transparent
    "Colore trasparente",  // 60 Transparent color
    "Interlacciato",  // 61 Interlaced
    "Sfondo",  // 62 Background
    "Posizione orizz.",  // 63 Horiz. Position
    "Posizione vert.",  // 64 Vert. Position
    "Tempo di ritardo",  // 65 Delay time
    "Filtro",  // 66 Filter
    "Onda",  // 67 Wave
    "Ampiezza",  // 68 Amplitude
    "Lunghezza d'onda",  // 69 Wave length
    "Fase",  // 70 Phase
    "Riflettente",  // 71 Reflective
    "Filtro utente",  // 72 User filter
    "Filtri morfologici",  // 73 Morphing filters
    "Dimensione finestra",  // 74 Window size
    "Massimo",  // 75 Maximum
    "Minimo",  // 76 Minimum
    "Apertura",  // 77 Opening
    "Chiusura",  // 78 Closing
    "Ruota",  // 79 Rotate
    "Capovolgi",  // 80 Flip
    "Orizzontale",  // 81 Horizontal
    "Verticale",  // 82 Vertical
    "Immagine nel dominio della frequenza",  // 83 Frequency domain image
    "Seleziona l'area da pulire",  // 84 Select the region to clean
    "Cancella",  // 85 Clear
    "Ripristina",  // 86 Reset
    "Anima",  // 87 Animate
    "Carica filtro",  // 88 Load filter
    "Salva filtro",  // 89 Save filter
    "Mappa di rilievo",  // 90 Bump map
    "Stampa",  // 91 Print
    "Margini",  // 92 Margins
    "pollici",  // 93 inches
    "Destra",  // 94 Right
    "Basso",  // 95 Bottom
    "Posizione",  // 96 Position
    "Dimensione",  // 97 Size
    "Normale",  // 98 Normal
    "Adatta alla pagina",  // 99 Fit to page
    "Estendi alla pagina",  // 100 Stretch to page
    "Dimensione specificata",  // 101 Specified size
    "Correzione gamma",  // 102 Gamma correction
    "Valore",  // 103 Value
    "Imposta stampa",  // 104 Print Setup
    "Margine sinistro",  // 105 Left Margin
    "Margine superiore",  // 106 Top Margin
    "Margine destro",  // 107 Right Margin
    "Margine inferiore",  // 108 Bottom Margin
    "Posizione/dimensione",  // 109 Location/size
    "In alto a sinistra",  // 110 Top Left
    "In alto al centro",  // 111 Top Center
    "In alto a destra",  // 112 Top Right
    "Al centro a sinistra",  // 113 Center Left
    "Centro",  // 114 Center
    "Al centro a destra",  // 115 Center Right
    "In basso a sinistra",  // 116 Bottom Left
    "In basso al centro",  // 117 Bottom Center
    "In basso a destra",  // 118 Bottom Right
    "Chiudi",  // 119 Close
    "Applica",  // 120 Apply
    "Unità di misura",  // 121 Measure Units
    "Unità",  // 122 Units
    "Qualità",  // 123 Rate
    "Tutti i formati grafici",  // 124 All graphics
    "Video for Windows",  // 125 Video for Windows
    "File",  // 126 File
    "Mem",  // 127 Mem
    "Aggiorna automaticamente l'anteprima con le modifiche selezionate",  // 128 Automatically updates your preview with the changes you have selected
    "Stampa tutto",  // 129 Print All
    "Stampa selezionate",  // 130 Print Selected
    "File grafici comuni",  // 131 Common Graphic Files
    "Tutti i file",  // 132 All Files
    "HSV",  // 133 HSV
    "HSL",  // 134 HSL
    "RGB",  // 135 RGB
    "FFT",  // 136 FFT
    "Nitidezza",  // 137 Sharpen
    "Canali",  // 138 Channels
    "pixel",  // 139 pixel
    "frames",  // 140 frames
    "bit",  // 141 bit
    "byte",  // 142 byte
    "dpi",  // 143 dpi
    "KB",  // 144 KB
    "Adatta",  // 145 Fit
});

}  // namespace detail

// Spanish words of the dialog word table, by word number.
#include "imaging/dialogs/wordrows.h"

namespace detail {

const DialogWordRow kSpanishWords = std::to_array<const char*>({
    "Vista Previa",  // 0 Preview
    "Original",  // 1 Original
    "Resultado",  // 2 Result
    "Aceptar",  // 3 OK
    "Cancelar",  // 4 Cancel
    "Bloquear vista previa",  // 5 Lock preview
    "Copiar resultado al original",  // 6 Copy Result to Original
    "Contraste",  // 7 Contrast
    "Brillo",  // 8 Brightness
    "Tono",  // 9 Hue
    "Saturación",  // 10 Saturation
    "Valor",  // 11 Value
    "Color base",  // 12 Base color
    "Color nuevo",  // 13 New color
    "Luminosidad",  // 14 Luminosity
    "Rojo",  // 15 Red
    "Verde",  // 16 Green
    "Azul",  // 17 Blue
    "Valores del filtro",  // 18 Filter values
    "Predefinidos",  // 19 Presets
    "Divisor",  // 20 Divisor
    "Cargar",  // 21 Load
    "Guardar",  // 22 Save
    "Ecualización",  // 23 Equalization
    "Umbral",  // 24 Threshold
    "Ecualizar",  // 25 Equalize
    "Histograma",  // 26 Histogram
    "Gris",  // 27 Gray
    "Luz",  // 28 Light
    "Izquierda",  // 29 Left
    "Arriba",  // 30 Top
    "Ancho",  // 31 Width
    "Alto",  // 32 Height
    "Color",  // 33 Color
    "Cantidad de imagen original",  // 34 Original image quantity
    "Lente",  // 35 Lens
    "Refracción",  // 36 Refraction
    "Vista previa de parámetros",  // 37 Parameters Preview
    "Calidad",  // 38 Quality
    "Método DCT",  // 39 DCT method
    "Factor de suavizado",  // 40 Smoothing factor
    "Escala de grises",  // 41 Gray scale
    "Huffman óptimo",  // 42 Optimal Huffman
    "Tamaño original",  // 43 Original size
    "Tamaño comprimido",  // 44 Compressed size
    "Avanzado",  // 45 Advanced
    "Progresivo",  // 46 Progressive
    "Compresión",  // 47 Compression
    "Índice de imagen",  // 48 Image index
    "Fotométrica",  // 49 Photometric
    "Información del documento escaneado",  // 50 Scanned document info
    "Nombre",  // 51 Name
    "Descripción",  // 52 Description
    "Nombre de página",  // 53 Page name
    "Número de página",  // 54 Page number
    "de",  // 55 of
    "Posición horiz. (pulgadas)",  // 56 Horiz. Position (inch)
    "Posición vert. (pulgadas)",  // 57 Vert. Position (inch)
    "Colores",  // 58 Colors
    "Transparente",  // 59 Transparent
    "Color transparente",  // 60 Transparent color
    "Entrelazado",  // 61 Interlaced
    "Fondo",  // 62 Background
    "Posición horiz.",  // 63 Horiz. Position
    "Posición vert.",  // 64 Vert. Position
    "Tiempo de retardo",  // 65 Delay time
    "Filtro",  // 66 Filter
    "Onda",  // 67 Wave
    "Amplitud",  // 68 Amplitude
    "Longitud de onda",  // 69 Wave length
    "Fase",  // 70 Phase
    "Reflectante",  // 71 Reflective
    "Filtro de usuario",  // 72 User filter
    "Filtros morfológicos",  // 73 Morphing filters
    "Tamaño de ventana",  // 74 Window size
    "Máximo",  // 75 Maximum
    "Mínimo",  // 76 Minimum
    "Apertura",  // 77 Opening
    "Cierre",  // 78 Closing
    "Rotar",  // 79 Rotate
    "Voltear",  // 80 Flip
    "Horizontal",  // 81 Horizontal
    "Vertical",  // 82 Vertical
    "Imagen en el dominio de la frecuencia",  // 83 Frequency domain image
    "Seleccione la región a limpiar",  // 84 Select the region to clean
    "Borrar",  // 85 Clear
    "Restablecer",  // 86 Reset
    "Animar",  // 87 Animate
    "Cargar filtro",  // 88 Load filter
    "Guardar filtro",  // 89 Save filter
    "Mapa de relieve",  // 90 Bump map
    "Imprimir",  // 91 Print
    "Márgenes",  // 92 Margins
    "pulgadas",  // 93 inches
    "Derecha",  // 94 Right
    "Abajo",  // 95 Bottom
    "Posición",  // 96 Position
    "Tamaño",  // 97 Size
    "Normal",  // 98 Normal
    "Ajustar a la página",  // 99 Fit to page
    "Estirar a la página",  // 100 Stretch to page
    "Tamaño especificado",  // 101 Specified size
    "Corrección gamma",  // 102 Gamma correction
    "Valor",  // 103 Value
    "Configurar impresión",  // 104 Print Setup
    "Margen izquierdo",  // 105 Left Margin
    "Margen superior",  // 106 Top Margin
    "Margen derecho",  // 107 Right Margin
    "Margen inferior",  // 108 Bottom Margin
    "Posición/tamaño",  // 109 Location/size
    "Arriba a la izquierda",  // 110 Top Left
    "Arriba al centro",  // 111 Top Center
    "Arriba a la derecha",  // 112 Top Right
    "Centro a la izquierda",  // 113 Center Left
    "Centro",  // 114 Center
    "Centro a la derecha",  // 115 Center Right
    "Abajo a la izquierda",  // 116 Bottom Left
    "Abajo al centro",  // 117 Bottom Center
    "Abajo a la derecha",  // 118 Bottom Right
    "Cerrar",  // 119 Close
    "Aplicar",  // 120 Apply
    "Unidades de medida",  // 121 Measure Units
    "Unidades",  // 122 Units
    "Rate",  // 123 Rate
    "Todos los gráficos",  // 124 All graphics
    "Video for Windows",  // 125 Video for Windows
    "Archivo",  // 126 File
    "Memoria",  // 127 Mem
    "Actualiza automáticamente la vista previa con los cambios seleccionados",  // 128 Automatically updates your preview with the changes you have selected
    "Imprimir todo",  // 129 Print All
    "Imprimir selección",  // 130 Print Selected
    "Archivos gráficos comunes",  // 131 Common Graphic Files
    "Todos los archivos",  // 132 All Files
    "HSV",  // 133 HSV
    "HSL",  // 134 HSL
    "RGB",  // 135 RGB
    "FFT",  // 136 FFT
    "Enfocar",  // 137 Sharpen
    "Canales",  // 138 Channels
    "pixel",  // 139 pixel
    "frames",  // 140 frames
    "bit",  // 141 bit
    "byte",  // 142 byte
    "dpi",  // 143 dpi
    "KB",  // 144 KB
    "Fit",  // 145 Fit
});

}  // namespace detail

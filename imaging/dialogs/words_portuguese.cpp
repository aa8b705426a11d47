// Portuguese words of the dialog word table, by word number.
#include "imaging/dialogs/wordrows.h"

namespace detail {

const DialogWordRow kPortugueseWords = std::to_array<const char*>({
    "Visualizar",  // 0 Preview
    "Original",  // 1 Original
    "Resultado",  // 2 Result
    "OK",  // 3 OK
    "Cancelar",  // 4 Cancel
    "Travar visualização",  // 5 Lock preview
    "Copiar resultado para o original",  // 6 Copy Result to Original
    "Contraste",  // 7 Contrast
    "Brilho",  // 8 Brightness
    "Matiz",  // 9 Hue
    "Saturação",  // 10 Saturation
    "Valor",  // 11 Value
    "Cor base",  // 12 Base color
    "Nova cor",  // 13 New color
    "Luminosidade",  // 14 Luminosity
    "Vermelho",  // 15 Red
    "Verde",  // 16 Green
    "Azul",  // 17 Blue
    "Valores do filtro",  // 18 Filter values
    "Predefinições",  // 19 Presets
    "Divisor",  // 20 Divisor
    "Carregar",  // 21 Load
    "Salvar",  // 22 Save
    "Equalização",  // 23 Equalization
    "Limiar",  // 24 Threshold
    "Equalizar",  // 25 Equalize
    "Histograma",  // 26 Histogram
    "Cinza",  // 27 Gray
    "Luz",  // 28 Light
    "Esquerda",  // 29 Left
    "Topo",  // 30 Top
    "Largura",  // 31 Width
    "Altura",  // 32 Height
    "Cor",  // 33 Color
    "Quantidade da imagem original",  // 34 Original image quantity
    "Lente",  // 35 Lens
    "Refração",  // 36 Refraction
    "Visualizar parâmetros",  // 37 Parameters Preview
    "Qualidade",  // 38 Quality
    "Método DCT",  // 39 DCT method
    "Fator de suavização",  // 40 Smoothing factor
    "Escala de cinza",  // 41 Gray scale
    "Huffman otimizado",  // 42 Optimal Huffman
    "Tamanho original",  // 43 Original size
    "Tamanho comprimido",  // 44 Compressed size
    "Avançado",  // 45 Advanced
    "Progressivo",  // 46 Progressive
    "Compressão",  // 47 Compression
    "Índice da imagem",  // 48 Image index
    "Fotométrica",  // 49 Photometric
    "Informações do documento digitalizado",  // 50 Scanned document info
    "Nome",  // 51 Name
    "Descrição",  // 52 Description
    "Nome da página",  // 53 Page name
    "Número da página",  // 54 Page number
    "de",  // 55 of
    "Posição horiz. (polegadas)",  // 56 Horiz. Position (inch)
    "Posição vert. (polegadas)",  // 57 Vert. Position (inch)
    "Cores",  // 58 Colors
    "Transparente",  // 59 Transparent
    "Cor transparente",  // 60 Transparent color
    "Entrelaçado",  // 61 Interlaced
    "Fundo",  // 62 Background
    "Posição horiz.",  // 63 Horiz. Position
    "Posição vert.",  // 64 Vert. Position
    "Tempo de espera",  // 65 Delay time
    "Filtro",  // 66 Filter
    "Onda",  // 67 Wave
    "Amplitude",  // 68 Amplitude
    "Comprimento de onda",  // 69 Wave length
    "Fase",  // 70 Phase
    "Reflexivo",  // 71 Reflective
    "Filtro do usuário",  // 72 User filter
    "Filtros morfológicos",  // 73 Morphing filters
    "Tamanho da janela",  // 74 Window size
    "Máximo",  // 75 Maximum
    "Mínimo",  // 76 Minimum
    "Abertura",  // 77 Opening
    "Fechamento",  // 78 Closing
    "Girar",  // 79 Rotate
    "Espelhar",  // 80 Flip
    "Horizontal",  // 81 Horizontal
    "Vertical",  // 82 Vertical
    "Imagem no domínio da frequência",  // 83 Frequency domain image
    "Selecione a região a limpar",  // 84 Select the region to clean
    "Limpar",  // 85 Clear
    "Redefinir",  // 86 Reset
    "Animar",  // 87 Animate
    "Carregar filtro",  // 88 Load filter
    "Salvar filtro",  // 89 Save filter
    "Mapa de relevo",  // 90 Bump map
    "Imprimir",  // 91 Print
    "Margens",  // 92 Margins
    "polegadas",  // 93 inches
    "Direita",  // 94 Right
    "Base",  // 95 Bottom
    "Posição",  // 96 Position
    "Tamanho",  // 97 Size
    "Normal",  // 98 Normal
    "Ajustar à página",  // 99 Fit to page
    "Esticar na página",  // 100 Stretch to page
    "Tamanho especificado",  // 101 Specified size
    "Correção gama",  // 102 Gamma correction
    "Valor",  // 103 Value
    "Configurar impressão",  // 104 Print Setup
    "Margem esquerda",  // 105 Left Margin
    "Margem superior",  // 106 Top Margin
    "Margem direita",  // 107 Right Margin
    "Margem inferior",  // 108 Bottom Margin
    "Posição/tamanho",  // 109 Location/size
    "Superior esquerdo",  // 110 Top Left
    "Superior central",  // 111 Top Center
    "Superior direito",  // 112 Top Right
    "Centro esquerdo",  // 113 Center Left
    "Centro",  // 114 Center
    "Centro direito",  // 115 Center Right
    "Inferior esquerdo",  // 116 Bottom Left
    "Inferior central",  // 117 Bottom Center
    "Inferior direito",  // 118 Bottom Right
    "Fechar",  // 119 Close
    "Aplicar",  // 120 Apply
    "Unidades de medida",  // 121 Measure Units
    "Unidades",  // 122 Units
    "Rate",  // 123 Rate
    "Todos os gráficos",  // 124 All graphics
    "Video for Windows",  // 125 Video for Windows
    "Arquivo",  // 126 File
    "Memória",  // 127 Mem
    "Atualiza automaticamente a visualização com as alterações selecionadas",  // 128 Automatically updates your preview with the changes you have selected
    "Imprimir tudo",  // 129 Print All
    "Imprimir seleção",  // 130 Print Selected
    "Arquivos gráficos comuns",  // 131 Common Graphic Files
    "Todos os arquivos",  // 132 All Files
    "HSV",  // 133 HSV
    "HSL",  // 134 HSL
    "RGB",  // 135 RGB
    "FFT",  // 136 FFT
    "Nitidez",  // 137 Sharpen
    "Canais",  // 138 Channels
    "pixel",  // 139 pixel
    "frames",  // 140 frames
    "bit",  // 141 bit
    "byte",  // 142 byte
    "dpi",  // 143 dpi
    "KB",  // 144 KB
    "Fit",  // 145 Fit
});

}  // namespace detail

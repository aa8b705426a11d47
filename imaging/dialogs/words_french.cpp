// French words of the dialog word table, by word number.
#include "imaging/dialogs/wordrows.h"

namespace detail {

const DialogWordRow kFrenchWords = std::to_array<const char*>({
    "Prévisualisation",  // 0 Preview
    "Source",  // 1 Original
    "Résultat",  // 2 Result
    "OK",  // 3 OK
    "Annuler",  // 4 Cancel
    "Verrouiller l'aperçu",  // 5 Lock preview
    "Copier le résultat dans la source",  // 6 Copy Result to Original
    "Contraste",  // 7 Contrast
    "Luminosité",  // 8 Brightness
    "Teinte",  // 9 Hue
    "Saturation",  // 10 Saturation
    "Valeur",  // 11 Value
    "Couleur de base",  // 12 Base color
    "Nouvelle couleur",  // 13 New color
    "Luminance",  // 14 Luminosity
    "Rouge",  // 15 Red
    "Vert",  // 16 Green
    "Bleu",  // 17 Blue
    "Valeurs du filtre",  // 18 Filter values
    "Préréglages",  // 19 Presets
    "Diviseur",  // 20 Divisor
    "Charger",  // 21 Load
    "Enregistrer",  // 22 Save
    "Égalisation",  // 23 Equalization
    "Seuil",  // 24 Threshold
    "Égaliser",  // 25 Equalize
    "Histogramme",  // 26 Histogram
    "Gris",  // 27 Gray
    "Lumière",  // 28 Light
    "Gauche",  // 29 Left
    "Haut",  // 30 Top
    "Largeur",  // 31 Width
    "Hauteur",  // 32 Height
    "Couleur",  // 33 Color
    "Part de l'image source",  // 34 Original image quantity
    "Lentille",  // 35 Lens
    "Réfraction",  // 36 Refraction
    "Aperçu des paramètres",  // 37 Parameters Preview
    "Qualité",  // 38 Quality
    "Méthode DCT",  // 39 DCT method
    "Facteur de lissage",  // 40 Smoothing factor
    "Niveaux de gris",  // 41 Gray scale
    "Huffman optimisé",  // 42 Optimal Huffman
    "Taille d'origine",  // 43 Original size
    "Taille compressée",  // 44 Compressed size
    "Avancé",  // 45 Advanced
    "Progressif",  // 46 Progressive
    "Compression",  // 47 Compression
    "Index de l'image",  // 48 Image index
    "Photométrie",  // 49 Photometric
    "Infos du document numérisé",  // 50 Scanned document info
    "Nom",  // 51 Name
    "Description",  // 52 Description
    "Nom de la page",  // 53 Page name
    "Numéro de page",  // 54 Page number
    "sur",  // 55 of
    "Position horiz. (pouces)",  // 56 Horiz. Position (inch)
    "Position vert. (pouces)",  // 57 Vert. Position (inch)
    "Couleurs",  // 58 Colors
    "Transparent",  // 59 Transparent
    "Couleur transparente",  // 60 Transparent color
    "Entrelacé",  // 61 Interlaced
    "Arrière-plan",  // 62 Background
    "Position horiz.",  // 63 Horiz. Position
    "Position vert.",  // 64 Vert. Position
    "Délai",  // 65 Delay time
    "Filtre",  // 66 Filter
    "Onde",  // 67 Wave
    "Amplitude",  // 68 Amplitude
    "Longueur d'onde",  // 69 Wave length
    "Phase",  // 70 Phase
    "Réfléchissant",  // 71 Reflective
    "Filtre utilisateur",  // 72 User filter
    "Filtres morphologiques",  // 73 Morphing filters
    "Taille de la fenêtre",  // 74 Window size
    "Maximum",  // 75 Maximum
    "Minimum",  // 76 Minimum
    "Ouverture",  // 77 Opening
    "Fermeture",  // 78 Closing
    "Rotation",  // 79 Rotate
    "Retourner",  // 80 Flip
    "Horizontal",  // 81 Horizontal
    "Vertical",  // 82 Vertical
    "Image dans le domaine fréquentiel",  // 83 Frequency domain image
    "Sélectionnez la zone à nettoyer",  // 84 Select the region to clean
    "Effacer",  // 85 Clear
    "Réinitialiser",  // 86 Reset
    "Animer",  // 87 Animate
    "Charger un filtre",  // 88 Load filter
    "Enregistrer le filtre",  // 89 Save filter
    "Carte de relief",  // 90 Bump map
    "Imprimer",  // 91 Print
    "Marges",  // 92 Margins
    "pouces",  // 93 inches
    "Droite",  // 94 Right
    "Bas",  // 95 Bottom
    "Position",  // 96 Position
    "Taille",  // 97 Size
    "Normal",  // 98 Normal
    "Ajuster à la page",  // 99 Fit to page
    "Étirer sur la page",  // 100 Stretch to page
    "Taille spécifiée",  // 101 Specified size
    "Correction gamma",  // 102 Gamma correction
    "Valeur",  // 103 Value
    "Configuration de l'impression",  // 104 Print Setup
    "Marge gauche",  // 105 Left Margin
    "Marge haute",  // 106 Top Margin
    "Marge droite",  // 107 Right Margin
    "Marge basse",  // 108 Bottom Margin
    "Position/taille",  // 109 Location/size
    "En haut à gauche",  // 110 Top Left
    "En haut au centre",  // 111 Top Center
    "En haut à droite",  // 112 Top Right
    "Au centre à gauche",  // 113 Center Left
    "Centre",  // 114 Center
    "Au centre à droite",  // 115 Center Right
    "En bas à gauche",  // 116 Bottom Left
    "En bas au centre",  // 117 Bottom Center
    "En bas à droite",  // 118 Bottom Right
    "Fermer",  // 119 Close
    "Appliquer",  // 120 Apply
    "Unités de mesure",  // 121 Measure Units
    "Unités",  // 122 Units
    "Rate",  // 123 Rate
    "Tous les graphiques",  // 124 All graphics
    "Video for Windows",  // 125 Video for Windows
    "Fichier",  // 126 File
    "Mém.",  // 127 Mem
    "Met à jour automatiquement l'aperçu avec les modifications choisies",  // 128 Automatically updates your preview with the changes you have selected
    "Tout imprimer",  // 129 Print All
    "Imprimer la sélection",  // 130 Print Selected
    "Fichiers graphiques courants",  // 131 Common Graphic Files
    "Tous les fichiers",  // 132 All Files
    "HSV",  // 133 HSV
    "HSL",  // 134 HSL
    "RGB",  // 135 RGB
    "FFT",  // 136 FFT
    "Netteté",  // 137 Sharpen
    "Canaux",  // 138 Channels
    "pixel",  // 139 pixel
    "frames",  // 140 frames
    "bit",  // 141 bit
    "byte",  // 142 byte
    "dpi",  // 143 dpi
    "KB",  // 144 KB
    "Fit",  // 145 Fit
});

}  // namespace detail

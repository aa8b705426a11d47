// Greek words of the dialog word table, by word number.
#include "imaging/dialogs/wordrows.h"

namespace detail {

const DialogWordRow kGreekWords = std::to_array<const char*>({
    "Προεπισκόπηση",  // 0 Preview
    "Αρχικό",  // 1 Original
    "Αποτέλεσμα",  // 2 Result
    "OK",  // 3 OK
    "Άκυρο",  // 4 Cancel
    "Κλείδωμα προεπισκόπησης",  // 5 Lock preview
    "Αντιγραφή αποτελέσματος στο αρχικό",  // 6 Copy Result to Original
    "Αντίθεση",  // 7 Contrast
    "Φωτεινότητα",  // 8 Brightness
    "Απόχρωση",  // 9 Hue
    "Κορεσμός",  // 10 Saturation
    "Τιμή",  // 11 Value
    "Βασικό χρώμα",  // 12 Base color
    "Νέο χρώμα",  // 13 New color
    "Λαμπρότητα",  // 14 Luminosity
    "Κόκκινο",  // 15 Red
    "Πράσινο",  // 16 Green
    "Μπλε",  // 17 Blue
    "Τιμές φίλτρου",  // 18 Filter values
    "Προεπιλογές",  // 19 Presets
    "Διαιρέτης",  // 20 Divisor
    "Φόρτωση",  // 21 Load
    "Αποθήκευση",  // 22 Save
    "Εξισορρόπηση",  // 23 Equalization
    "Κατώφλι",  // 24 Threshold
    "Εφαρμογή εξισορρόπησης",  // 25 Equalize
    "Ιστόγραμμα",  // 26 Histogram
    "Γκρι",  // 27 Gray
    "Φως",  // 28 Light
    "Αριστερά",  // 29 Left
    "Πάνω",  // 30 Top
    "Πλάτος",  // 31 Width
    "Ύψος",  // 32 Height
    "Χρώμα",  // 33 Color
    "Ποσοστό αρχικής εικόνας",  // 34 Original image quantity
    "Φακός",  // 35 Lens
    "Διάθλαση",  // 36 Refraction
    "Προεπισκόπηση παραμέτρων",  // 37 Parameters Preview
    "Ποιότητα",  // 38 Quality
    "Μέθοδος DCT",  // 39 DCT method
    "Συντελεστής εξομάλυνσης",  // 40 Smoothing factor
    "Κλίμακα του γκρι",  // 41 Gray scale
    "Βέλτιστο Huffman",  // 42 Optimal Huffman
    "Αρχικό μέγεθος",  // 43 Original size
    "Συμπιεσμένο μέγεθος",  // 44 Compressed size
    "Για προχωρημένους",  // 45 Advanced
    "Προοδευτικό",  // 46 Progressive
    "Συμπίεση",  // 47 Compression
    "Δείκτης εικόνας",  // 48 Image index
    "Φωτομετρία",  // 49 Photometric
    "Πληροφορίες σαρωμένου εγγράφου",  // 50 Scanned document info
    "Όνομα",  // 51 Name
    "Περιγραφή",  // 52 Description
    "Όνομα σελίδας",  // 53 Page name
    "Αριθμός σελίδας",  // 54 Page number
    "από",  // 55 of
    "Οριζ. θέση (ίντσες)",  // 56 Horiz. Position (inch)
    "Κατακ. θέση (ίντσες)",  // 57 Vert. Position (inch)
    "Χρώματα",  // 58 Colors
    "Διαφανές",  // 59 Transparent
    "Διαφανές χρώμα",  // 60 Transparent color
    "Πεπλεγμένο",  // 61 Interlaced
    "Φόντο",  // 62 Background
    "Οριζ. θέση",  // 63 Horiz. Position
    "Κατακ. θέση",  // 64 Vert. Position
    "Χρόνος καθυστέρησης",  // 65 Delay time
    "Φίλτρο",  // 66 Filter
    "Κύμα",  // 67 Wave
    "Εύρος",  // 68 Amplitude
    "Μήκος κύματος",  // 69 Wave length
    "Φάση",  // 70 Phase
    "Ανακλαστικό",  // 71 Reflective
    "Φίλτρο χρήστη",  // 72 User filter
    "Μορφολογικά φίλτρα",  // 73 Morphing filters
    "Μέγεθος παραθύρου",  // 74 Window size
    "Μέγιστο",  // 75 Maximum
    "Ελάχιστο",  // 76 Minimum
    "Άνοιγμα",  // 77 Opening
    "Κλείσιμο",  // 78 Closing
    "Περιστροφή",  // 79 Rotate
    "Αναστροφή",  // 80 Flip
    "Οριζόντια",  // 81 Horizontal
    "Κατακόρυφα",  // 82 Vertical
    "Εικόνα στο πεδίο συχνοτήτων",  // 83 Frequency domain image
    "Επιλέξτε την περιοχή για καθαρισμό",  // 84 Select the region to clean
    "Απαλοιφή",  // 85 Clear
    "Επαναφορά",  // 86 Reset
    "Κίνηση",  // 87 Animate
    "Φόρτωση φίλτρου",  // 88 Load filter
    "Αποθήκευση φίλτρου",  // 89 Save filter
    "Χάρτης ανάγλυφου",  // 90 Bump map
    "Εκτύπωση",  // 91 Print
    "Περιθώρια",  // 92 Margins
    "ίντσες",  // 93 inches
    "Δεξιά",  // 94 Right
    "Κάτω",  // 95 Bottom
    "Θέση",  // 96 Position
    "Μέγεθος",  // 97 Size
    "Κανονικό",  // 98 Normal
    "Προσαρμογή στη σελίδα",  // 99 Fit to page
    "Επέκταση στη σελίδα",  // 100 Stretch to page
    "Καθορισμένο μέγεθος",  // 101 Specified size
    "Διόρθωση γάμμα",  // 102 Gamma correction
    "Τιμή",  // 103 Value
    "Ρύθμιση εκτύπωσης",  // 104 Print Setup
    "Αριστερό περιθώριο",  // 105 Left Margin
    "Επάνω περιθώριο",  // 106 Top Margin
    "Δεξί περιθώριο",  // 107 Right Margin
    "Κάτω περιθώριο",  // 108 Bottom Margin
    "Θέση/μέγεθος",  // 109 Location/size
    "Πάνω αριστερά",  // 110 Top Left
    "Πάνω στο κέντρο",  // 111 Top Center
    "Πάνω δεξιά",  // 112 Top Right
    "Κέντρο αριστερά",  // 113 Center Left
    "Κέντρο",  // 114 Center
    "Κέντρο δεξιά",  // 115 Center Right
    "Κάτω αριστερά",  // 116 Bottom Left
    "Κάτω στο κέντρο",  // 117 Bottom Center
    "Κάτω δεξιά",  // 118 Bottom Right
    "Κλείσιμο",  // 119 Close
    "Εφαρμογή",  // 120 Apply
    "Μονάδες μέτρησης",  // 121 Measure Units
    "Μονάδες",  // 122 Units
    "Rate",  // 123 Rate
    "Όλα τα γραφικά",  // 124 All graphics
    "Video for Windows",  // 125 Video for Windows
    "Αρχείο",  // 126 File
    "Μνήμη",  // 127 Mem
    "Ενημερώνει αυτόματα την προεπισκόπηση με τις αλλαγές που επιλέξατε",  // 128 Automatically updates your preview with the changes you have selected
    "Εκτύπωση όλων",  // 129 Print All
    "Εκτύπωση επιλεγμένων",  // 130 Print Selected
    "Κοινά αρχεία γραφικών",  // 131 Common Graphic Files
    "Όλα τα αρχεία",  // 132 All Files
    "HSV",  // 133 HSV
    "HSL",  // 134 HSL
    "RGB",  // 135 RGB
    "FFT",  // 136 FFT
    "Όξυνση",  // 137 Sharpen
    "Κανάλια",  // 138 Channels
    "pixel",  // 139 pixel
    "frames",  // 140 frames
    "bit",  // 141 bit
    "byte",  // 142 byte
    "dpi",  // 143 dpi
    "KB",  // 144 KB
    "Fit",  // 145 Fit
});

}  // namespace detail

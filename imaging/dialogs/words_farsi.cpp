// Farsi words of the dialog word table, by word number.
#include "imaging/dialogs/wordrows.h"

namespace detail {

const DialogWordRow kFarsiWords = std::to_array<const char*>({
    "پيش نمايش",  // 0 Preview
    "اصلي",  // 1 Original
    "نتيجه",  // 2 Result
    "تاييد",  // 3 OK
    "انصراف",  // 4 Cancel
    "قفل پيش نمايش",  // 5 Lock preview
    "کپي نتيجه به اصلي",  // 6 Copy Result to Original
    "کنتراست",  // 7 Contrast
    "روشنايي",  // 8 Brightness
    "فام",  // 9 Hue
    "اشباع",  // 10 Saturation
    "مقدار",  // 11 Value
    "رنگ پايه",  // 12 Base color
    "رنگ جديد",  // 13 New color
    "درخشندگي",  // 14 Luminosity
    "قرمز",  // 15 Red
    "سبز",  // 16 Green
    "آبي",  // 17 Blue
    "مقادير فيلتر",  // 18 Filter values
    "پيش تنظيم ها",  // 19 Presets
    "مقسوم عليه",  // 20 Divisor
    "بارگذاري",  // 21 Load
    "ذخيره",  // 22 Save
    "يکنواخت سازي",  // 23 Equalization
    "آستانه",  // 24 Threshold
    "يکنواخت کردن",  // 25 Equalize
    "هيستوگرام",  // 26 Histogram
    "خاکستري",  // 27 Gray
    "نور",  // 28 Light
    "چپ",  // 29 Left
    "بالا",  // 30 Top
    "عرض",  // 31 Width
    "ارتفاع",  // 32 Height
    "رنگ",  // 33 Color
    "مقدار تصوير اصلي",  // 34 Original image quantity
    "عدسي",  // 35 Lens
    "شکست نور",  // 36 Refraction
    "پيش نمايش پارامترها",  // 37 Parameters Preview
    "کيفيت",  // 38 Quality
    "روش DCT",  // 39 DCT method
    "ضريب هموارسازي",  // 40 Smoothing factor
    "مقياس خاکستري",  // 41 Gray scale
    "هافمن بهينه",  // 42 Optimal Huffman
    "اندازه اصلي",  // 43 Original size
    "اندازه فشرده",  // 44 Compressed size
    "پيشرفته",  // 45 Advanced
    "تدريجي",  // 46 Progressive
    "فشرده سازي",  // 47 Compression
    "شماره تصوير",  // 48 Image index
    "فتومتريک",  // 49 Photometric
    "اطلاعات سند اسکن شده",  // 50 Scanned document info
    "نام",  // 51 Name
    "توضيحات",  // 52 Description
    "نام صفحه",  // 53 Page name
    "شماره صفحه",  // 54 Page number
    "از",  // 55 of
    "موقعيت افقي (اينچ)",  // 56 Horiz. Position (inch)
    "موقعيت عمودي (اينچ)",  // 57 Vert. Position (inch)
    "رنگ ها",  // 58 Colors
    "شفاف",  // 59 Transparent
    "رنگ شفاف",  // 60 Transparent color
    "درهم",  // 61 Interlaced
    "پس زمينه",  // 62 Background
    "موقعيت افقي",  // 63 Horiz. Position
    "موقعيت عمودي",  // 64 Vert. Position
    "زمان تاخير",  // 65 Delay time
    "فيلتر",  // 66 Filter
    "موج",  // 67 Wave
    "دامنه",  // 68 Amplitude
    "طول موج",  // 69 Wave length
    "فاز",  // 70 Phase
    "بازتابي",  // 71 Reflective
    "فيلتر کاربر",  // 72 User filter
    "فيلترهاي ريخت شناسي",  // 73 Morphing filters
    "اندازه پنجره",  // 74 Window size
    "بيشينه",  // 75 Maximum
    "کمينه",  // 76 Minimum
    "گشايش",  // 77 Opening
    "بست",  // 78 Closing
    "چرخش",  // 79 Rotate
    "قرينه",  // 80 Flip
    "افقي",  // 81 Horizontal
    "عمودي",  // 82 Vertical
    "تصوير در حوزه فرکانس",  // 83 Frequency domain image
    "ناحيه مورد نظر براي پاکسازي را انتخاب کنيد",  // 84 Select the region to clean
    "پاک کردن",  // 85 Clear
    "بازنشاني",  // 86 Reset
    "متحرک سازي",  // 87 Animate
    "بارگذاري فيلتر",  // 88 Load filter
    "ذخيره فيلتر",  // 89 Save filter
    "نقشه برجستگي",  // 90 Bump map
    "چاپ",  // 91 Print
    "حاشيه ها",  // 92 Margins
    "اينچ",  // 93 inches
    "راست",  // 94 Right
    "پايين",  // 95 Bottom
    "موقعيت",  // 96 Position
    "اندازه",  // 97 Size
    "عادي",  // 98 Normal
    "متناسب با صفحه",  // 99 Fit to page
    "کشيدن تا اندازه صفحه",  // 100 Stretch to page
    "اندازه مشخص",  // 101 Specified size
    "تصحيح گاما",  // 102 Gamma correction
    "مقدار",  // 103 Value
    "تنظيمات چاپ",  // 104 Print Setup
    "حاشيه چپ",  // 105 Left Margin
    "حاشيه بالا",  // 106 Top Margin
    "حاشيه راست",  // 107 Right Margin
    "حاشيه پايين",  // 108 Bottom Margin
    "مکان/اندازه",  // 109 Location/size
    "بالا چپ",  // 110 Top Left
    "بالا وسط",  // 111 Top Center
    "بالا راست",  // 112 Top Right
    "وسط چپ",  // 113 Center Left
    "وسط",  // 114 Center
    "وسط راست",  // 115 Center Right
    "پايين چپ",  // 116 Bottom Left
    "پايين وسط",  // 117 Bottom Center
    "پايين راست",  // 118 Bottom Right
    "بستن",  // 119 Close
    "اعمال",  // 120 Apply
    "واحدهاي اندازه گيري",  // 121 Measure Units
    "واحدها",  // 122 Units
    "نسبت",  // 123 Rate
    "همه تصاوير",  // 124 All graphics
    "Video for Windows",  // 125 Video for Windows
    "فايل",  // 126 File
    "حافظه",  // 127 Mem
    "پيش نمايش را با تغييرات انتخاب شده به طور خودکار به روز مي کند",  // 128 Automatically updates your preview with the changes you have selected
    "چاپ همه",  // 129 Print All
    "چاپ موارد انتخاب شده",  // 130 Print Selected
    "فايل هاي گرافيکي رايج",  // 131 Common Graphic Files
    "همه فايل ها",  // 132 All Files
    "HSV",  // 133 HSV
    "HSL",  // 134 HSL
    "RGB",  // 135 RGB
    "FFT",  // 136 FFT
    "تيز کردن",  // 137 Sharpen
    "کانال ها",  // 138 Channels
    "pixel",  // 139 pixel
    "frames",  // 140 frames
    "bit",  // 141 bit
    "byte",  // 142 byte
    "dpi",  // 143 dpi
    "KB",  // 144 KB
    "Fit",  // 145 Fit
});

}  // namespace detail

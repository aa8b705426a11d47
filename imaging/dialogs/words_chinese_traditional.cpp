// Chinese (traditional) words of the dialog word table, by word number.
#include "imaging/dialogs/wordrows.h"

namespace detail {

const DialogWordRow kChineseTraditionalWords = std::to_array<const char*>({
    "預覽",  // 0 Preview
    "原圖",  // 1 Original
    "效果圖",  // 2 Result
    "確定",  // 3 OK
    "取消",  // 4 Cancel
    "鎖定預覽",  // 5 Lock preview
    "將效果圖複製到原圖",  // 6 Copy Result to Original
    "對比度",  // 7 Contrast
    "亮度",  // 8 Brightness
    "色調",  // 9 Hue
    "飽和度",  // 10 Saturation
    "明度",  // 11 Value
    "基色",  // 12 Base color
    "新顏色",  // 13 New color
    "光度",  // 14 Luminosity
    "紅",  // 15 Red
    "綠",  // 16 Green
    "藍",  // 17 Blue
    "濾鏡值",  // 18 Filter values
    "預設",  // 19 Presets
    "除數",  // 20 Divisor
    "載入",  // 21 Load
    "儲存",  // 22 Save
    "均衡化",  // 23 Equalization
    "閾值",  // 24 Threshold
    "均衡",  // 25 Equalize
    "直方圖",  // 26 Histogram
    "灰色",  // 27 Gray
    "光照",  // 28 Light
    "左",  // 29 Left
    "上",  // 30 Top
    "寬度",  // 31 Width
    "高度",  // 32 Height
    "顏色",  // 33 Color
    "原圖比例",  // 34 Original image quantity
    "透鏡",  // 35 Lens
    "折射",  // 36 Refraction
    "參數預覽",  // 37 Parameters Preview
    "品質",  // 38 Quality
    "DCT 方法",  // 39 DCT method
    "平滑係數",  // 40 Smoothing factor
    "灰階",  // 41 Gray scale
    "最佳霍夫曼編碼",  // 42 Optimal Huffman
    "原始大小",  // 43 Original size
    "壓縮後大小",  // 44 Compressed size
    "進階",  // 45 Advanced
    "漸進",  // 46 Progressive
    "壓縮",  // 47 Compression
    "影像索引",  // 48 Image index
    "光度解釋",  // 49 Photometric
    "掃描文件資訊",  // 50 Scanned document info
    "名稱",  // 51 Name
    "描述",  // 52 Description
    "頁面名稱",  // 53 Page name
    "頁碼",  // 54 Page number
    "/",  // 55 of
    "水平位置 (英吋)",  // 56 Horiz. Position (inch)
    "垂直位置 (英吋)",  // 57 Vert. Position (inch)
    "顏色數",  // 58 Colors
    "透明",  // 59 Transparent
    "透明色",  // 60 Transparent color
    "交錯",  // 61 Interlaced
    "背景",  // 62 Background
    "水平位置",  // 63 Horiz. Position
    "垂直位置",  // 64 Vert. Position
    "延遲時間",  // 65 Delay time
    "濾鏡",  // 66 Filter
    "波浪",  // 67 Wave
    "振幅",  // 68 Amplitude
    "波長",  // 69 Wave length
    "相位",  // 70 Phase
    "反射",  // 71 Reflective
    "自訂濾鏡",  // 72 User filter
    "形態學濾鏡",  // 73 Morphing filters
    "視窗大小",  // 74 Window size
    "最大值",  // 75 Maximum
    "最小值",  // 76 Minimum
    "開運算",  // 77 Opening
    "閉運算",  // 78 Closing
    "旋轉",  // 79 Rotate
    "翻轉",  // 80 Flip
    "水平",  // 81 Horizontal
    "垂直",  // 82 Vertical
    "頻域影像",  // 83 Frequency domain image
    "選擇要清除的區域",  // 84 Select the region to clean
    "清除",  // 85 Clear
    "重設",  // 86 Reset
    "動畫",  // 87 Animate
    "載入濾鏡",  // 88 Load filter
    "儲存濾鏡",  // 89 Save filter
    "凹凸貼圖",  // 90 Bump map
    "列印",  // 91 Print
    "邊界",  // 92 Margins
    "英吋",  // 93 inches
    "右",  // 94 Right
    "下",  // 95 Bottom
    "位置",  // 96 Position
    "大小",  // 97 Size
    "正常",  // 98 Normal
    "符合頁面",  // 99 Fit to page
    "延展至頁面",  // 100 Stretch to page
    "指定大小",  // 101 Specified size
    "伽瑪校正",  // 102 Gamma correction
    "數值",  // 103 Value
    "列印設定",  // 104 Print Setup
    "左邊界",  // 105 Left Margin
    "上邊界",  // 106 Top Margin
    "右邊界",  // 107 Right Margin
    "下邊界",  // 108 Bottom Margin
    "位置/大小",  // 109 Location/size
    "左上",  // 110 Top Left
    "中上",  // 111 Top Center
    "右上",  // 112 Top Right
    "左中",  // 113 Center Left
    "置中",  // 114 Center
    "右中",  // 115 Center Right
    "左下",  // 116 Bottom Left
    "中下",  // 117 Bottom Center
    "右下",  // 118 Bottom Right
    "關閉",  // 119 Close
    "套用",  // 120 Apply
    "度量單位",  // 121 Measure Units
    "單位",  // 122 Units
    "比率",  // 123 Rate
    "所有圖形",  // 124 All graphics
    "Video for Windows",  // 125 Video for Windows
    "檔案",  // 126 File
    "記憶體",  // 127 Mem
    "依所選變更自動更新預覽",  // 128 Automatically updates your preview with the changes you have selected
    "全部列印",  // 129 Print All
    "列印所選",  // 130 Print Selected
    "常用圖形檔案",  // 131 Common Graphic Files
    "所有檔案",  // 132 All Files
    "HSV",  // 133 HSV
    "HSL",  // 134 HSL
    "RGB",  // 135 RGB
    "FFT",  // 136 FFT
    "銳利化",  // 137 Sharpen
    "通道",  // 138 Channels
    "pixel",  // 139 pixel
    "frames",  // 140 frames
    "bit",  // 141 bit
    "byte",  // 142 byte
    "dpi",  // 143 dpi
    "KB",  // 144 KB
    "Fit",  // 145 Fit
});

}  // namespace detail

// Chinese (simplified) words of the dialog word table, by word number.
#include "imaging/dialogs/wordrows.h"

namespace detail {

const DialogWordRow kChineseWords = std::to_array<const char*>({
    "预览",  // 0 Preview
    "原图",  // 1 Original
    "效果图",  // 2 Result
    "确定",  // 3 OK
    "取消",  // 4 Cancel
    "锁定预览",  // 5 Lock preview
    "将效果图复制到原图",  // 6 Copy Result to Original
    "对比度",  // 7 Contrast
    "亮度",  // 8 Brightness
    "色调",  // 9 Hue
    "饱和度",  // 10 Saturation
    "明度",  // 11 Value
    "基色",  // 12 Base color
    "新颜色",  // 13 New color
    "光度",  // 14 Luminosity
    "红",  // 15 Red
    "绿",  // 16 Green
    "蓝",  // 17 Blue
    "滤镜值",  // 18 Filter values
    "预设",  // 19 Presets
    "除数",  // 20 Divisor
    "载入",  // 21 Load
    "保存",  // 22 Save
    "均衡化",  // 23 Equalization
    "阈值",  // 24 Threshold
    "均衡",  // 25 Equalize
    "直方图",  // 26 Histogram
    "灰色",  // 27 Gray
    "光照",  // 28 Light
    "左",  // 29 Left
    "上",  // 30 Top
    "宽度",  // 31 Width
    "高度",  // 32 Height
    "颜色",  // 33 Color
    "原图比例",  // 34 Original image quantity
    "透镜",  // 35 Lens
    "折射",  // 36 Refraction
    "参数预览",  // 37 Parameters Preview
    "质量",  // 38 Quality
    "DCT 方法",  // 39 DCT method
    "平滑系数",  // 40 Smoothing factor
    "灰度",  // 41 Gray scale
    "最优哈夫曼编码",  // 42 Optimal Huffman
    "原始大小",  // 43 Original size
    "压缩后大小",  // 44 Compressed size
    "高级",  // 45 Advanced
    "渐进",  // 46 Progressive
    "压缩",  // 47 Compression
    "图像索引",  // 48 Image index
    "光度解释",  // 49 Photometric
    "扫描文档信息",  // 50 Scanned document info
    "名称",  // 51 Name
    "描述",  // 52 Description
    "页面名称",  // 53 Page name
    "页码",  // 54 Page number
    "/",  // 55 of
    "水平位置 (英寸)",  // 56 Horiz. Position (inch)
    "垂直位置 (英寸)",  // 57 Vert. Position (inch)
    "颜色数",  // 58 Colors
    "透明",  // 59 Transparent
    "透明色",  // 60 Transparent color
    "隔行扫描",  // 61 Interlaced
    "背景",  // 62 Background
    "水平位置",  // 63 Horiz. Position
    "垂直位置",  // 64 Vert. Position
    "延迟时间",  // 65 Delay time
    "滤镜",  // 66 Filter
    "波浪",  // 67 Wave
    "振幅",  // 68 Amplitude
    "波长",  // 69 Wave length
    "相位",  // 70 Phase
    "反射",  // 71 Reflective
    "自定义滤镜",  // 72 User filter
    "形态学滤镜",  // 73 Morphing filters
    "窗口大小",  // 74 Window size
    "最大值",  // 75 Maximum
    "最小值",  // 76 Minimum
    "开运算",  // 77 Opening
    "闭运算",  // 78 Closing
    "旋转",  // 79 Rotate
    "翻转",  // 80 Flip
    "水平",  // 81 Horizontal
    "垂直",  // 82 Vertical
    "频域图像",  // 83 Frequency domain image
    "选择要清除的区域",  // 84 Select the region to clean
    "清除",  // 85 Clear
    "重置",  // 86 Reset
    "动画",  // 87 Animate
    "载入滤镜",  // 88 Load filter
    "保存滤镜",  // 89 Save filter
    "凹凸贴图",  // 90 Bump map
    "打印",  // 91 Print
    "页边距",  // 92 Margins
    "英寸",  // 93 inches
    "右",  // 94 Right
    "下",  // 95 Bottom
    "位置",  // 96 Position
    "大小",  // 97 Size
    "正常",  // 98 Normal
    "适合页面",  // 99 Fit to page
    "拉伸至页面",  // 100 Stretch to page
    "指定大小",  // 101 Specified size
    "伽玛校正",  // 102 Gamma correction
    "数值",  // 103 Value
    "打印设置",  // 104 Print Setup
    "左边距",  // 105 Left Margin
    "上边距",  // 106 Top Margin
    "右边距",  // 107 Right Margin
    "下边距",  // 108 Bottom Margin
    "位置/大小",  // 109 Location/size
    "左上",  // 110 Top Left
    "中上",  // 111 Top Center
    "右上",  // 112 Top Right
    "左中",  // 113 Center Left
    "居中",  // 114 Center
    "右中",  // 115 Center Right
    "左下",  // 116 Bottom Left
    "中下",  // 117 Bottom Center
    "右下",  // 118 Bottom Right
    "关闭",  // 119 Close
    "应用",  // 120 Apply
    "度量单位",  // 121 Measure Units
    "单位",  // 122 Units
    "比率",  // 123 Rate
    "所有图形",  // 124 All graphics
    "Video for Windows",  // 125 Video for Windows
    "文件",  // 126 File
    "内存",  // 127 Mem
    "根据所选更改自动更新预览",  // 128 Automatically updates your preview with the changes you have selected
    "全部打印",  // 129 Print All
    "打印所选",  // 130 Print Selected
    "常用图形文件",  // 131 Common Graphic Files
    "所有文件",  // 132 All Files
    "HSV",  // 133 HSV
    "HSL",  // 134 HSL
    "RGB",  // 135 RGB
    "FFT",  // 136 FFT
    "锐化",  // 137 Sharpen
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

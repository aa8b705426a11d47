// Japanese words of the dialog word table, by word number.
#include "imaging/dialogs/wordrows.h"

namespace detail {

const DialogWordRow kJapaneseWords = std::to_array<const char*>({
    "プレビュー",  // 0 Preview
    "オリジナル",  // 1 Original
    "結果",  // 2 Result
    "OK",  // 3 OK
    "キャンセル",  // 4 Cancel
    "プレビューを固定",  // 5 Lock preview
    "結果をオリジナルにコピー",  // 6 Copy Result to Original
    "コントラスト",  // 7 Contrast
    "明るさ",  // 8 Brightness
    "色相",  // 9 Hue
    "彩度",  // 10 Saturation
    "明度",  // 11 Value
    "基本色",  // 12 Base color
    "新しい色",  // 13 New color
    "輝度",  // 14 Luminosity
    "赤",  // 15 Red
    "緑",  // 16 Green
    "青",  // 17 Blue
    "フィルター値",  // 18 Filter values
    "プリセット",  // 19 Presets
    "除数",  // 20 Divisor
    "読み込み",  // 21 Load
    "保存",  // 22 Save
    "平坦化",  // 23 Equalization
    "しきい値",  // 24 Threshold
    "平坦化する",  // 25 Equalize
    "ヒストグラム",  // 26 Histogram
    "グレー",  // 27 Gray
    "光源",  // 28 Light
    "左",  // 29 Left
    "上",  // 30 Top
    "幅",  // 31 Width
    "高さ",  // 32 Height
    "色",  // 33 Color
    "元画像の量",  // 34 Original image quantity
    "レンズ",  // 35 Lens
    "屈折",  // 36 Refraction
    "パラメーターのプレビュー",  // 37 Parameters Preview
    "品質",  // 38 Quality
    "DCT方式",  // 39 DCT method
    "スムージング係数",  // 40 Smoothing factor
    "グレースケール",  // 41 Gray scale
    "最適ハフマン",  // 42 Optimal Huffman
    "元のサイズ",  // 43 Original size
    "圧縮後のサイズ",  // 44 Compressed size
    "詳細設定",  // 45 Advanced
    "プログレッシブ",  // 46 Progressive
    "圧縮",  // 47 Compression
    "画像インデックス",  // 48 Image index
    "フォトメトリック",  // 49 Photometric
    "スキャン文書の情報",  // 50 Scanned document info
    "名前",  // 51 Name
    "説明",  // 52 Description
    "ページ名",  // 53 Page name
    "ページ番号",  // 54 Page number
    "/",  // 55 of
    "水平位置 (インチ)",  // 56 Horiz. Position (inch)
    "垂直位置 (インチ)",  // 57 Vert. Position (inch)
    "色数",  // 58 Colors
    "透過",  // 59 Transparent
    "透過色",  // 60 Transparent color
    "インターレース",  // 61 Interlaced
    "背景",  // 62 Background
    "水平位置",  // 63 Horiz. Position
    "垂直位置",  // 64 Vert. Position
    "遅延時間",  // 65 Delay time
    "フィルター",  // 66 Filter
    "波",  // 67 Wave
    "振幅",  // 68 Amplitude
    "波長",  // 69 Wave length
    "位相",  // 70 Phase
    "反射",  // 71 Reflective
    "ユーザー フィルター",  // 72 User filter
    "モルフォロジー フィルター",  // 73 Morphing filters
    "ウィンドウ サイズ",  // 74 Window size
    "最大",  // 75 Maximum
    "最小",  // 76 Minimum
    "オープニング",  // 77 Opening
    "クロージング",  // 78 Closing
    "回転",  // 79 Rotate
    "反転",  // 80 Flip
    "水平",  // 81 Horizontal
    "垂直",  // 82 Vertical
    "周波数領域の画像",  // 83 Frequency domain image
    "消去する領域を選択",  // 84 Select the region to clean
    "クリア",  // 85 Clear
    "リセット",  // 86 Reset
    "アニメーション",  // 87 Animate
    "フィルターの読み込み",  // 88 Load filter
    "フィルターの保存",  // 89 Save filter
    "バンプマップ",  // 90 Bump map
    "印刷",  // 91 Print
    "余白",  // 92 Margins
    "インチ",  // 93 inches
    "右",  // 94 Right
    "下",  // 95 Bottom
    "位置",  // 96 Position
    "サイズ",  // 97 Size
    "標準",  // 98 Normal
    "ページに合わせる",  // 99 Fit to page
    "ページに拡大",  // 100 Stretch to page
    "指定サイズ",  // 101 Specified size
    "ガンマ補正",  // 102 Gamma correction
    "値",  // 103 Value
    "印刷設定",  // 104 Print Setup
    "左余白",  // 105 Left Margin
    "上余白",  // 106 Top Margin
    "右余白",  // 107 Right Margin
    "下余白",  // 108 Bottom Margin
    "位置/サイズ",  // 109 Location/size
    "左上",  // 110 Top Left
    "中央上",  // 111 Top Center
    "右上",  // 112 Top Right
    "左中央",  // 113 Center Left
    "中央",  // 114 Center
    "右中央",  // 115 Center Right
    "左下",  // 116 Bottom Left
    "中央下",  // 117 Bottom Center
    "右下",  // 118 Bottom Right
    "閉じる",  // 119 Close
    "適用",  // 120 Apply
    "測定単位",  // 121 Measure Units
    "単位",  // 122 Units
    "レート",  // 123 Rate
    "すべてのグラフィック",  // 124 All graphics
    "Video for Windows",  // 125 Video for Windows
    "ファイル",  // 126 File
    "メモリ",  // 127 Mem
    "選択した変更でプレビューを自動的に更新します",  // 128 Automatically updates your preview with the changes you have selected
    "すべて印刷",  // 129 Print All
    "選択項目を印刷",  // 130 Print Selected
    "一般的なグラフィック ファイル",  // 131 Common Graphic Files
    "すべてのファイル",  // 132 All Files
    "HSV",  // 133 HSV
    "HSL",  // 134 HSL
    "RGB",  // 135 RGB
    "FFT",  // 136 FFT
    "シャープ",  // 137 Sharpen
    "チャンネル",  // 138 Channels
    "pixel",  // 139 pixel
    "frames",  // 140 frames
    "bit",  // 141 bit
    "byte",  // 142 byte
    "dpi",  // 143 dpi
    "KB",  // 144 KB
    "Fit",  // 145 Fit
});

}  // namespace detail

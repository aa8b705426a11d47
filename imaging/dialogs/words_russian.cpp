// Russian words of the dialog word table, by word number.
#include "imaging/dialogs/wordrows.h"

namespace detail {

const DialogWordRow kRussianWords = std::to_array<const char*>({
    "Просмотр",  // 0 Preview
    "Оригинал",  // 1 Original
    "Результат",  // 2 Result
    "OK",  // 3 OK
    "Отмена",  // 4 Cancel
    "Зафиксировать просмотр",  // 5 Lock preview
    "Копировать результат в оригинал",  // 6 Copy Result to Original
    "Контраст",  // 7 Contrast
    "Яркость",  // 8 Brightness
    "Оттенок",  // 9 Hue
    "Насыщенность",  // 10 Saturation
    "Значение",  // 11 Value
    "Основной цвет",  // 12 Base color
    "Новый цвет",  // 13 New color
    "Светимость",  // 14 Luminosity
    "Красный",  // 15 Red
    "Зелёный",  // 16 Green
    "Синий",  // 17 Blue
    "Значения фильтра",  // 18 Filter values
    "Предустановки",  // 19 Presets
    "Делитель",  // 20 Divisor
    "Загрузить",  // 21 Load
    "Сохранить",  // 22 Save
    "Выравнивание",  // 23 Equalization
    "Порог",  // 24 Threshold
    "Выровнять",  // 25 Equalize
    "Гистограмма",  // 26 Histogram
    "Серый",  // 27 Gray
    "Свет",  // 28 Light
    "Слева",  // 29 Left
    "Сверху",  // 30 Top
    "Ширина",  // 31 Width
    "Высота",  // 32 Height
    "Цвет",  // 33 Color
    "Доля исходного изображения",  // 34 Original image quantity
    "Линза",  // 35 Lens
    "Преломление",  // 36 Refraction
    "Просмотр параметров",  // 37 Parameters Preview
    "Качество",  // 38 Quality
    "Метод DCT",  // 39 DCT method
    "Коэффициент сглаживания",  // 40 Smoothing factor
    "Оттенки серого",  // 41 Gray scale
    "Оптимальный Хаффман",  // 42 Optimal Huffman
    "Исходный размер",  // 43 Original size
    "Сжатый размер",  // 44 Compressed size
    "Дополнительно",  // 45 Advanced
    "Прогрессивный",  // 46 Progressive
    "Сжатие",  // 47 Compression
    "Номер изображения",  // 48 Image index
    "Фотометрия",  // 49 Photometric
    "Сведения о сканированном документе",  // 50 Scanned document info
    "Имя",  // 51 Name
    "Описание",  // 52 Description
    "Имя страницы",  // 53 Page name
    "Номер страницы",  // 54 Page number
    "из",  // 55 of
    "Гориз. позиция (дюймы)",  // 56 Horiz. Position (inch)
    "Верт. позиция (дюймы)",  // 57 Vert. Position (inch)
    "Цвета",  // 58 Colors
    "Прозрачный",  // 59 Transparent
    "Прозрачный цвет",  // 60 Transparent color
    "Чересстрочный",  // 61 Interlaced
    "Фон",  // 62 Background
    "Гориз. позиция",  // 63 Horiz. Position
    "Верт. позиция",  // 64 Vert. Position
    "Задержка",  // 65 Delay time
    "Фильтр",  // 66 Filter
    "Волна",  // 67 Wave
    "Амплитуда",  // 68 Amplitude
    "Длина волны",  // 69 Wave length
    "Фаза",  // 70 Phase
    "Отражающий",  // 71 Reflective
    "Пользовательский фильтр",  // 72 User filter
    "Морфологические фильтры",  // 73 Morphing filters
    "Размер окна",  // 74 Window size
    "Максимум",  // 75 Maximum
    "Минимум",  // 76 Minimum
    "Размыкание",  // 77 Opening
    "Замыкание",  // 78 Closing
    "Повернуть",  // 79 Rotate
    "Отразить",  // 80 Flip
    "По горизонтали",  // 81 Horizontal
    "По вертикали",  // 82 Vertical
    "Изображение в частотной области",  // 83 Frequency domain image
    "Выберите область для очистки",  // 84 Select the region to clean
    "Очистить",  // 85 Clear
    "Сбросить",  // 86 Reset
    "Анимировать",  // 87 Animate
    "Загрузить фильтр",  // 88 Load filter
    "Сохранить фильтр",  // 89 Save filter
    "Карта рельефа",  // 90 Bump map
    "Печать",  // 91 Print
    "Поля",  // 92 Margins
    "дюймы",  // 93 inches
    "Справа",  // 94 Right
    "Снизу",  // 95 Bottom
    "Положение",  // 96 Position
    "Размер",  // 97 Size
    "Обычный",  // 98 Normal
    "По размеру страницы",  // 99 Fit to page
    "Растянуть на страницу",  // 100 Stretch to page
    "Заданный размер",  // 101 Specified size
    "Гамма-коррекция",  // 102 Gamma correction
    "Значение",  // 103 Value
    "Параметры печати",  // 104 Print Setup
    "Левое поле",  // 105 Left Margin
    "Верхнее поле",  // 106 Top Margin
    "Правое поле",  // 107 Right Margin
    "Нижнее поле",  // 108 Bottom Margin
    "Положение/размер",  // 109 Location/size
    "Сверху слева",  // 110 Top Left
    "Сверху по центру",  // 111 Top Center
    "Сверху справа",  // 112 Top Right
    "По центру слева",  // 113 Center Left
    "По центру",  // 114 Center
    "По центру справа",  // 115 Center Right
    "Снизу слева",  // 116 Bottom Left
    "Снизу по центру",  // 117 Bottom Center
    "Снизу справа",  // 118 Bottom Right
    "Закрыть",  // 119 Close
    "Применить",  // 120 Apply
    "Единицы измерения",  // 121 Measure Units
    "Единицы",  // 122 Units
    "Степень",  // 123 Rate
    "Все изображения",  // 124 All graphics
    "Video for Windows",  // 125 Video for Windows
    "Файл",  // 126 File
    "Память",  // 127 Mem
    "Автоматически обновляет просмотр с выбранными изменениями",  // 128 Automatically updates your preview with the changes you have selected
    "Печатать все",  // 129 Print All
    "Печатать выбранные",  // 130 Print Selected
    "Распространённые графические файлы",  // 131 Common Graphic Files
    "Все файлы",  // 132 All Files
    "HSV",  // 133 HSV
    "HSL",  // 134 HSL
    "RGB",  // 135 RGB
    "FFT",  // 136 FFT
    "Резкость",  // 137 Sharpen
    "Каналы",  // 138 Channels
    "pixel",  // 139 pixel
    "frames",  // 140 frames
    "bit",  // 141 bit
    "byte",  // 142 byte
    "dpi",  // 143 dpi
    "KB",  // 144 KB
    "Fit",  // 145 Fit
});

}  // namespace detail

/*
 * Turns an image into an 8-bit indexed one with at most 256 colours. The distinct colours are
 * counted first, and if they fit, each gets its own palette entry and the pixels are kept exactly.
 * Otherwise pixels are gathered into a coarse histogram, whose used bins are split into boxes by
 * median cut. Each box yields one palette colour, and a table from bin to palette index then
 * drives the second pass over the pixels. Both paths carry over the resolution.
 */
#include "platform/image/ColorQuantizer.h"

#include <QHash>
#include <algorithm>
#include <array>
#include <vector>

namespace image {

namespace {

constexpr int maxColors = 256;
constexpr int binBits = 5;
constexpr int binCount = 1 << (3 * binBits);

// Packs the top five bits of each channel into one index, first channel highest: 255, 128, 0
// become 31, 16, 0 and give 31 * 1024 + 16 * 32 = 32256.
int binOf(const uchar *p)
{
    return ((p[0] >> (8 - binBits)) << (2 * binBits)) | ((p[1] >> (8 - binBits)) << binBits) | (p[2] >> (8 - binBits));
}

struct Bin {
    qint64 count = 0;
    qint64 sum[3] = {0, 0, 0};
    // Rounds to nearest by adding half the count: sum 7 over 2 pixels gives 4. The count must not
    // be zero, so callers ask only for used bins.
    int mean(int channel) const { return int((sum[channel] + count / 2) / count); }
};

struct Box {
    std::vector<int> bins;  // indices of non-empty bins
    qint64 count = 0;
    int longestChannel = 0;
    int range = 0;
};

// Refreshes the pixel count, longest channel and range from the box's bins; it must run again
// whenever the bins change, since the split choice and the palette rely on these values.
void measure(Box &box, const std::vector<Bin> &histogram)
{
    std::array<int, 3> low{255, 255, 255};
    std::array<int, 3> high{0, 0, 0};
    box.count = 0;
    for (const int b : box.bins) {
        box.count += histogram[b].count;
        for (int ch = 0; ch < 3; ++ch) {
            low[ch] = std::min(low[ch], histogram[b].mean(ch));
            high[ch] = std::max(high[ch], histogram[b].mean(ch));
        }
    }
    // Starting below zero lets the first channel win even when all ranges are 0; on a tie the
    // earlier channel stays.
    box.range = -1;
    for (int ch = 0; ch < 3; ++ch) {
        if (high[ch] - low[ch] > box.range) {
            box.range = high[ch] - low[ch];
            box.longestChannel = ch;
        }
    }
}

// Needs every colour of the image in the map, numbered without gaps from 0 to at most 255, because
// the numbers serve both as palette positions and as pixel bytes.
QImage exactPalette(const QImage &rgb, const QHash<QRgb, int> &colors)
{
    QImage indexed(rgb.size(), QImage::Format_Indexed8);
    QList<QRgb> table(colors.size());
    for (auto it = colors.constBegin(); it != colors.constEnd(); ++it)
        table[it.value()] = it.key();
    indexed.setColorTable(table);
    for (int y = 0; y < rgb.height(); ++y) {
        // The pointer is fetched anew for each row because scan lines are padded to a multiple of
        // four bytes.
        const uchar *in = rgb.constScanLine(y);
        uchar *out = indexed.scanLine(y);
        for (int x = 0; x < rgb.width(); ++x, in += 3)
            out[x] = uchar(colors.value(qRgb(in[0], in[1], in[2])));
    }
    return indexed;
}

} // namespace

QImage ToIndexed256(const QImage &rgb888)
{
    const QImage rgb = rgb888.format() == QImage::Format_RGB888 ? rgb888 : rgb888.convertToFormat(QImage::Format_RGB888);

    QHash<QRgb, int> colors;
    // Both loops stop once a 257th colour turns up, which is enough to know that the exact path is
    // out.
    for (int y = 0; y < rgb.height() && colors.size() <= maxColors; ++y) {
        const uchar *in = rgb.constScanLine(y);
        for (int x = 0; x < rgb.width() && colors.size() <= maxColors; ++x, in += 3) {
            const QRgb colour = qRgb(in[0], in[1], in[2]);
            if (!colors.contains(colour))
                colors.insert(colour, int(colors.size()));
        }
    }
    if (colors.size() <= maxColors) {
        QImage indexed = exactPalette(rgb, colors);
        indexed.setDotsPerMeterX(rgb.dotsPerMeterX());
        indexed.setDotsPerMeterY(rgb.dotsPerMeterY());
        return indexed;
    }

    std::vector<Bin> histogram(binCount);
    for (int y = 0; y < rgb.height(); ++y) {
        const uchar *in = rgb.constScanLine(y);
        for (int x = 0; x < rgb.width(); ++x, in += 3) {
            Bin &bin = histogram[binOf(in)];
            ++bin.count;
            for (int ch = 0; ch < 3; ++ch)
                bin.sum[ch] += in[ch];
        }
    }

    std::vector<Box> boxes(1);
    for (int b = 0; b < binCount; ++b)
        if (histogram[b].count)
            boxes[0].bins.push_back(b);
    measure(boxes[0], histogram);

    // Split the box that spans the widest colour range (weighted by its pixels) at the median
    // pixel of its longest side, until the palette is full or no box can be split.
    while (boxes.size() < maxColors) {
        int chosen = -1;
        double best = 0;
        for (int i = 0; i < int(boxes.size()); ++i) {
            const double score = double(boxes[i].range) * double(boxes[i].count);
            // A box with a single bin can't be divided, and the strict comparison with 0 also
            // passes over boxes without range.
            if (boxes[i].bins.size() > 1 && score > best) {
                best = score;
                chosen = i;
            }
        }
        if (chosen < 0)
            break;
        Box &box = boxes[chosen];
        const int ch = box.longestChannel;
        std::sort(box.bins.begin(), box.bins.end(),
                  [&](int a, int b) { return histogram[a].mean(ch) < histogram[b].mean(ch); });
        qint64 running = 0;
        size_t cut = 1;
        // Stops one bin short of the end so that both halves keep at least one bin. With counts
        // 10, 50 and 40, the running sum reaches 60 of 100 at the second bin, so cut is 2 and the
        // upper box gets the last bin.
        for (size_t i = 0; i + 1 < box.bins.size(); ++i) {
            running += histogram[box.bins[i]].count;
            cut = i + 1;
            if (running * 2 >= box.count)
                break;
        }
        Box upper;
        upper.bins.assign(box.bins.begin() + qsizetype(cut), box.bins.end());
        box.bins.resize(cut);
        measure(box, histogram);
        measure(upper, histogram);
        // May reallocate the vector and invalidate the box reference, so both halves are measured
        // before this.
        boxes.push_back(std::move(upper));
    }

    QList<QRgb> table;
    for (const Box &box : boxes) {
        qint64 sum[3] = {0, 0, 0};
        for (const int b : box.bins)
            for (int ch = 0; ch < 3; ++ch)
                sum[ch] += histogram[b].sum[ch];
        // Averages over the pixels rather than over the bin means, so crowded bins weigh more. No
        // box is empty here, which keeps the divisor above zero.
        table << qRgb(int((sum[0] + box.count / 2) / box.count), int((sum[1] + box.count / 2) / box.count),
                      int((sum[2] + box.count / 2) / box.count));
    }

    // Each used bin maps to the palette colour nearest its mean colour.
    std::vector<uchar> lookup(binCount, 0);
    // The nearest colour may come from a box other than the bin's own, as boxes are cut along one
    // channel at a time while distance counts all three. On a tie the lower index wins.
    for (int b = 0; b < binCount; ++b) {
        if (!histogram[b].count)
            continue;
        int bestIndex = 0;
        int bestDistance = INT_MAX;
        for (int i = 0; i < int(table.size()); ++i) {
            const int dr = qRed(table[i]) - histogram[b].mean(0);
            const int dg = qGreen(table[i]) - histogram[b].mean(1);
            const int db = qBlue(table[i]) - histogram[b].mean(2);
            const int distance = dr * dr + dg * dg + db * db;
            if (distance < bestDistance) {
                bestDistance = distance;
                bestIndex = i;
            }
        }
        lookup[b] = uchar(bestIndex);
    }

    QImage indexed(rgb.size(), QImage::Format_Indexed8);
    indexed.setColorTable(table);
    indexed.setDotsPerMeterX(rgb.dotsPerMeterX());
    indexed.setDotsPerMeterY(rgb.dotsPerMeterY());
    // Reads the same pixels that filled the histogram, so each one lands in a used bin whose
    // lookup entry was set above.
    for (int y = 0; y < rgb.height(); ++y) {
        const uchar *in = rgb.constScanLine(y);
        uchar *out = indexed.scanLine(y);
        for (int x = 0; x < rgb.width(); ++x, in += 3)
            out[x] = lookup[binOf(in)];
    }
    return indexed;
}

} // namespace image

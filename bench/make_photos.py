# Makes camera-like JPEG photos for the bench scripts: smooth colour fields
# with fine texture, JPEG quality 92 (through cjpeg).
#   python3 bench/make_photos.py FOLDER COUNT WIDTH HEIGHT [PREFIX]
# writes FOLDER/PREFIX01.jpg .. (PREFIX defaults to "photo").
import random, subprocess, sys

folder, count, w, h = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
prefix = sys.argv[5] if len(sys.argv) > 5 else "photo"
for n in range(count):
    rnd = random.Random(1000 + n)
    # One long row of texture; every picture row is a slice of it, with its
    # brightness curve chosen per row (bytes.translate keeps this fast).
    period = 3 * (w + 4096)
    tex = bytearray(period)
    v = [128.0, 128.0, 128.0]
    for i in range(period):
        c = i % 3
        v[c] += rnd.uniform(-6, 6) + (128 - v[c]) * 0.01
        tex[i] = max(0, min(255, int(v[c])))
    tex = bytes(tex)
    ppm = f"{folder}/{prefix}{n + 1:02d}.ppm"
    with open(ppm, "wb") as f:
        f.write(b"P6 %d %d 255\n" % (w, h))
        for y in range(h):
            t = y / h
            gain, lift = 0.6 + 0.5 * t, int(40 * (1 - t))
            table = bytes(max(0, min(255, int(i * gain) + lift)) for i in range(256))
            off = 3 * ((y * 7 + (y // 97) * 131) % 4096)
            f.write(tex[off:off + 3 * w].translate(table))
    subprocess.run(["cjpeg", "-quality", "92", "-outfile", ppm[:-4] + ".jpg", ppm], check=True)
    subprocess.run(["rm", ppm], check=True)

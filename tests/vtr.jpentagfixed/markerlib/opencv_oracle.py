#!/usr/bin/env python3
"""Reference values for the marker library's tests, from OpenCV and numpy.

  quads N SEED       N seeded random convex quadrilaterals, corners in
                     clockwise screen order, each with the homography that
                     cv2.getPerspectiveTransform finds from the unit square
                     onto them: a line of 8 corner values and 9 coefficients.
  nonsquare N SEED   N sets of four random correspondences: 16 values
                     (x, y, sx, sy four times) and the 8 unknowns of the
                     system solved by numpy.linalg.solve.
  lsq N M SEED       N weighted least-squares problems of M noisy points:
                     a line "M" then M lines (x, y, sx, sy, weight), then the
                     8 unknowns numpy.linalg.lstsq finds for the weighted rows.
  warp SEED FOLDER   a smooth grey image (FOLDER/source.pgm), a quadrilateral
                     inside it and a destination size (printed), and
                     FOLDER/opencv.pgm: cv2.warpPerspective (linear) of the
                     source through the homography from the destination
                     rectangle onto the quadrilateral.
  sobel SEED FOLDER  a noisy grey image with blobs (FOLDER/source.pgm) and
                     OpenCV's 3 x 3 Sobel gradients in x and y as bytes,
                     (gradient >> 3) + 128 modulo 256 (FOLDER/sobelx.pgm,
                     FOLDER/sobely.pgm); prints the width and height.
  scene NAME FOLDER  a frame drawn with OpenCV for the quad finder's tests
                     (FOLDER/NAME.pgm; see SCENES); prints its size.
  markers N SEED FOLDER
                     N frames of 320 x 240 (FOLDER/frame_I.pgm), each with
                     one marker read from FOLDER/marker_M.pgm (70 x 70,
                     M = I % 48) in a white margin, turned by a quarter
                     turn (I // 48 % 4) and a little more, 30 to 200 pixels
                     wide, warped in perspective, blurred, noisy and saved
                     as JPEG at quality 50; a line per frame: M and its
                     corners 0 to 3 (the marker's own top-left first), in
                     pixels whose corner is 0, 0.
  clutter SEED FOLDER
                     100 marker-free frames of 320 x 240 (FOLDER/clutter_I.pgm):
                     noise, checkerboards, filled rectangles and text.
  ppmframe FOLDER    a 320 x 240 colour frame (FOLDER/frame.ppm, binary P6)
                     with marker 0 (txid 123) upright at 40, 40, cells of
                     16 pixels, and marker 3 (txid 56) turned a quarter
                     clockwise at 180, 60, cells of 15 pixels, their codes
                     computed here from the two polynomials.
  tiled N FOLDER     a 1200 x 900 frame (FOLDER/tiled.pgm) of 300 markers
                     42 pixels wide, the images FOLDER/tile_K.pgm (70 x 70,
                     K = I % N) in turn.
  overlayscene FOLDER
                     three colour frames of 320 x 240 (FOLDER/frame_T.ppm,
                     T = 1, 2, 3) with marker 3 upright and marker 7 turned a
                     quarter clockwise (read from FOLDER/marker_M.pgm, 70 x
                     70), each moved a little in perspective from frame to
                     frame, and two smooth overlay images (FOLDER/overlay_1.ppm,
                     64 x 48, and FOLDER/overlay_2.ppm, 50 x 50); a line per
                     frame and marker: T M and the marker's corners 0 to 3
                     (its own top-left first), in pixels whose corner is 0, 0.
  overlaycheck FOLDER
                     for each composited frame FOLDER/out_T.ppm, each overlay
                     K (overlay 1 on marker 3, 2 on 7) warped by
                     cv2.warpPerspective (nearest) through the homography
                     that carries the overlay onto its marker's corners; a
                     line per frame and overlay: T K, the share of the
                     overlay's area eroded by 3 pixels where no colour byte
                     differs by more than 8, and the number of its pixels.
"""
import sys

import cv2
import numpy as np


def fmt(values):
    return ' '.join(repr(float(v)) for v in values)


def convex_quad(rng, scale=400.0):
    """Four corners on a turned ellipse at sorted angles: convex, and
    clockwise on a screen whose y points down."""
    cx, cy = rng.uniform(-scale, scale, 2)
    rx, ry = rng.uniform(20.0, scale, 2)
    angles = np.sort(rng.uniform(0, 2 * np.pi, 4))
    while np.min(np.diff(np.append(angles, angles[0] + 2 * np.pi))) < 0.3:
        angles = np.sort(rng.uniform(0, 2 * np.pi, 4))
    turn = rng.uniform(0, 2 * np.pi)
    pts = [(cx + rx * np.cos(a) * np.cos(turn) - ry * np.sin(a) * np.sin(turn),
            cy + rx * np.cos(a) * np.sin(turn) + ry * np.sin(a) * np.cos(turn)) for a in angles]
    return np.array(pts)


def clockwise(p):
    turns = [np.cross(p[(i + 1) % 4] - p[i], p[(i + 2) % 4] - p[(i + 1) % 4]) for i in range(4)]
    return all(t >= 0 for t in turns)


def quads(n, seed):
    rng = np.random.default_rng(seed)
    unit = np.float32([[0, 0], [1, 0], [1, 1], [0, 1]])
    made = 0
    while made < n:
        p = convex_quad(rng)
        if not clockwise(p):
            p = p[::-1].copy()
        if not clockwise(p):
            continue
        h = cv2.getPerspectiveTransform(unit, p.astype(np.float32), solveMethod=cv2.DECOMP_LU)
        # getPerspectiveTransform takes float32 points: give the library the same corners.
        print(fmt(p.astype(np.float32).ravel()), fmt(h.ravel()))
        made += 1


def system_rows(x, y, sx, sy, w=1.0):
    return ([sx * w, sy * w, w, 0, 0, 0, -x * sx * w, -x * sy * w], x * w,
            [0, 0, 0, sx * w, sy * w, w, -y * sx * w, -y * sy * w], y * w)


def nonsquare(n, seed):
    rng = np.random.default_rng(seed)
    for _ in range(n):
        src = np.array([[0, 0], [1, 0], [1, 1], [0, 1]]) + rng.uniform(-0.2, 0.2, (4, 2))
        img = convex_quad(rng, 200.0)
        a, b = [], []
        for (x, y), (sx, sy) in zip(img, src):
            r1, b1, r2, b2 = system_rows(x, y, sx, sy)
            a += [r1, r2]
            b += [b1, b2]
        h = np.linalg.solve(np.array(a), np.array(b))
        print(fmt([v for (x, y), (sx, sy) in zip(img, src) for v in (x, y, sx, sy)]), fmt(h))


def lsq(n, m, seed):
    rng = np.random.default_rng(seed)
    for _ in range(n):
        quad = convex_quad(rng, 20.0) + 40.0
        unit = np.float32([[0, 0], [1, 0], [1, 1], [0, 1]])
        h = cv2.getPerspectiveTransform(unit, quad.astype(np.float32))
        src = rng.uniform(0, 1, (m, 2))
        pts = cv2.perspectiveTransform(src.reshape(-1, 1, 2), h).reshape(-1, 2) + rng.normal(0, 0.05, (m, 2))
        weights = rng.uniform(0.5, 2.0, m)
        a, b = [], []
        print(m)
        for (x, y), (sx, sy), w in zip(pts, src, weights):
            print(fmt((x, y, sx, sy, w)))
            r1, b1, r2, b2 = system_rows(x, y, sx, sy, w)
            a += [r1, r2]
            b += [b1, b2]
        print(fmt(np.linalg.lstsq(np.array(a), np.array(b), rcond=None)[0]))


def warp(seed, folder):
    rng = np.random.default_rng(seed)
    sw, sh = 96, 72
    yy, xx = np.mgrid[0:sh, 0:sw].astype(np.float64)
    image = 128 + 60 * np.sin(xx / 9.0 + rng.uniform(0, 6)) * np.cos(yy / 11.0 + rng.uniform(0, 6))
    image += 50 * np.sin((xx + yy) / 17.0)
    src = np.clip(image, 0, 255).astype(np.uint8)
    cv2.imwrite(folder + '/source.pgm', src)
    # Integer corners at least two pixels inside, in clockwise screen order.
    while True:
        quad = np.round(convex_quad(rng, 30.0) * 0.8 + [sw / 2, sh / 2])
        if (quad.min() >= 2 and quad[:, 0].max() <= sw - 3 and quad[:, 1].max() <= sh - 3
                and clockwise(quad) and min(np.abs(np.cross(quad[(i + 1) % 4] - quad[i], quad[(i + 2) % 4] - quad[(i + 1) % 4])) for i in range(4)) > 50):
            break
    dw, dh = int(rng.integers(20, 60)), int(rng.integers(20, 60))
    rect = np.float32([[0, 0], [dw, 0], [dw, dh], [0, dh]])
    h = cv2.getPerspectiveTransform(rect, quad.astype(np.float32))
    out = cv2.warpPerspective(src, h, (dw, dh), flags=cv2.INTER_LINEAR | cv2.WARP_INVERSE_MAP,
                              borderMode=cv2.BORDER_CONSTANT, borderValue=128)
    cv2.imwrite(folder + '/opencv.pgm', out)
    print(fmt(quad.ravel()), dw, dh)


def sobel(seed, folder):
    rng = np.random.default_rng(seed)
    image = rng.integers(0, 256, (61, 83)).astype(np.uint8)
    for _ in range(6):
        centre = tuple(int(v) for v in rng.integers(0, 80, 2))
        cv2.circle(image, centre, int(rng.integers(4, 20)), int(rng.integers(0, 256)), -1)
    cv2.imwrite(folder + '/source.pgm', image)
    for name, dx, dy in (('sobelx', 1, 0), ('sobely', 0, 1)):
        gradient = cv2.Sobel(image, cv2.CV_16S, dx, dy, ksize=3)
        cv2.imwrite(folder + '/' + name + '.pgm', (((gradient >> 3) + 128) % 256).astype(np.uint8))
    print(image.shape[1], image.shape[0])


def square_scene(background, fill, corners, size=(320, 240), covers=()):
    image = np.full((size[1], size[0]), background, np.uint8)
    cv2.fillPoly(image, [np.int32(corners)], fill)
    for cover in covers:
        cv2.fillConvexPoly(image, np.int32(cover), background)
    return image


def tiled_scene():
    image = np.full((1080, 1920), 210, np.uint8)
    for row in range(30):
        for col in range(40):
            x, y = 20 + 47 * col, 20 + 35 * row
            cv2.rectangle(image, (x, y), (x + 19, y + 19), 30, -1)
    return image


# Each scene: a light or dark square, turned a little so that no side lies
# along the pixel grid, with the feature its test is about.
SCENES = {
    'dark': lambda: square_scene(200, 30, [(120, 62), (208, 72), (198, 160), (110, 150)]),
    'light': lambda: square_scene(40, 210, [(120, 62), (208, 72), (198, 160), (110, 150)]),
    # The top-left corner 6 pixels from the left border.
    'corner6': lambda: square_scene(200, 30, [(6, 60), (90, 66), (84, 150), (12, 144)]),
    # The top side broken by a step of six pixels: too far apart to merge.
    'split': lambda: square_scene(200, 30, [(110, 60), (160, 60), (172, 66), (230, 66), (230, 170), (110, 170)]),
    # The top-left corner covered: the top and left sides are 70 of 100 pixels long.
    'covered': lambda: square_scene(200, 30, [(100, 60), (200, 60), (200, 160), (100, 160)],
                                    covers=[[(90, 50), (130, 50), (130, 90), (90, 90)]]),
    # A square 100 pixels wide whose left 30 lie past the left border.
    'cut': lambda: square_scene(200, 30, [(-30, 70), (70, 70), (70, 170), (-30, 170)]),
    # 1,200 small dark squares on a full-HD frame.
    'tiled': tiled_scene,
}


def scene(name, folder):
    image = SCENES[name]()
    cv2.imwrite(folder + '/' + name + '.pgm', image)
    print(image.shape[1], image.shape[0])


def marker_frame(rng, marker, turn):
    """One frame with a warped marker and where its corners land."""
    frame = np.full((240, 320), rng.uniform(150, 235), np.float32)
    frame += np.linspace(-15, 15, 320, dtype=np.float32)[None, :] * rng.uniform(-1, 1)
    padded = cv2.copyMakeBorder(marker, 10, 10, 10, 10, cv2.BORDER_CONSTANT, value=255)
    side = rng.uniform(30, 200)
    half = side * 45.0 / 35.0 / 2.0   # the margin's half width
    angle = np.pi / 2 * turn + rng.uniform(-0.3, 0.3)
    reach = half * np.sqrt(2) * 1.15
    cx = rng.uniform(reach, 320 - reach) if reach < 160 else 160
    cy = rng.uniform(reach, 240 - reach) if reach < 120 else 120
    square = np.array([(-1, -1), (1, -1), (1, 1), (-1, 1)], np.float64) * half
    square += rng.uniform(-0.08, 0.08, (4, 2)) * side
    rot = np.array([[np.cos(angle), -np.sin(angle)], [np.sin(angle), np.cos(angle)]])
    dst = square @ rot.T + (cx, cy)
    src = np.array([(-0.5, -0.5), (89.5, -0.5), (89.5, 89.5), (-0.5, 89.5)], np.float32)
    m = cv2.getPerspectiveTransform(src, np.float32(dst))
    warped = cv2.warpPerspective(padded.astype(np.float32), m, (320, 240), flags=cv2.INTER_LINEAR,
                                 borderMode=cv2.BORDER_CONSTANT, borderValue=-1)
    mask = cv2.warpPerspective(np.ones_like(padded, np.float32), m, (320, 240), flags=cv2.INTER_LINEAR)
    frame = frame * (1 - mask) + np.maximum(warped, 0) * mask
    frame = cv2.GaussianBlur(frame, (0, 0), rng.uniform(0.3, 1.0))
    frame += rng.normal(0, rng.uniform(0, 5), frame.shape)
    frame = np.clip(frame + 0.5, 0, 255).astype(np.uint8)
    ok, jpeg = cv2.imencode('.jpg', frame, [cv2.IMWRITE_JPEG_QUALITY, 50])
    frame = cv2.imdecode(jpeg, cv2.IMREAD_GRAYSCALE)
    own = np.array([(9.5, 9.5), (79.5, 9.5), (79.5, 79.5), (9.5, 79.5)], np.float32)
    corners = cv2.perspectiveTransform(own[None], m)[0] + 0.5
    return frame, corners


def markers(n, seed, folder):
    rng = np.random.default_rng(seed)
    images = {}
    for i in range(n):
        marker = i % 48
        if marker not in images:
            images[marker] = cv2.imread(folder + '/marker_%d.pgm' % marker, cv2.IMREAD_GRAYSCALE)
        frame, corners = marker_frame(rng, images[marker], i // 48 % 4)
        cv2.imwrite(folder + '/frame_%d.pgm' % i, frame)
        print(marker, fmt(corners.reshape(-1)))


def clutter_frame(rng, kind):
    frame = np.full((240, 320), rng.uniform(60, 200), np.float32)
    if kind == 0:
        frame = rng.uniform(0, 255, (240, 320)).astype(np.float32)
        frame = cv2.GaussianBlur(frame, (0, 0), rng.uniform(0.5, 3))
    elif kind == 1:
        cell = int(rng.integers(6, 40))
        ys, xs = np.mgrid[0:240, 0:320]
        a = rng.uniform(0, np.pi / 2)
        u, v = (xs * np.cos(a) + ys * np.sin(a)) // cell, (-xs * np.sin(a) + ys * np.cos(a)) // cell
        frame = np.where((u + v) % 2 == 0, 30, 220).astype(np.float32)
    elif kind == 2:
        for _ in range(int(rng.integers(1, 8))):
            c = rng.uniform(30, 290), rng.uniform(30, 210)
            box = ((c[0], c[1]), (rng.uniform(15, 150), rng.uniform(15, 150)), rng.uniform(0, 90))
            cv2.fillPoly(frame, [np.int32(cv2.boxPoints(box))], float(rng.uniform(0, 255)))
    else:
        frame[:] = 235
        for _ in range(int(rng.integers(2, 7))):
            text = ''.join(chr(int(c)) for c in rng.integers(33, 126, int(rng.integers(3, 12))))
            cv2.putText(frame, text, (int(rng.integers(0, 200)), int(rng.integers(20, 230))),
                        int(rng.integers(0, 8)), rng.uniform(0.5, 2.5), 20.0, int(rng.integers(1, 4)))
    frame += rng.normal(0, 3, frame.shape)
    return np.clip(frame, 0, 255).astype(np.uint8)


def clutter(seed, folder):
    rng = np.random.default_rng(seed)
    for i in range(100):
        cv2.imwrite(folder + '/clutter_%d.pgm' % i, clutter_frame(rng, i % 4))
    print(100)


def tiled_markers(n, folder):
    frame = np.full((900, 1200), 255, np.uint8)
    for i in range(300):
        marker = cv2.imread(folder + '/tile_%d.pgm' % (i % n), cv2.IMREAD_GRAYSCALE)
        small = cv2.resize(marker, (42, 42), interpolation=cv2.INTER_AREA)
        x, y = 9 + 60 * (i % 20), 9 + 60 * (i // 20)
        frame[y:y + 42, x:x + 42] = small
    cv2.imwrite(folder + '/tiled.pgm', frame)
    print(1200, 900)


def gf2_product(a, b):
    out = []
    for i in range(len(a) + len(b) - 1):
        odd = 0
        for j in range(len(b)):
            k = i - (len(b) - 1) + j
            if 0 <= k < len(a) and a[k] == '1' and b[j] == '1':
                odd ^= 1
        out.append('1' if odd else '0')
    return ''.join(out)


def marker_code(txid):
    return gf2_product(gf2_product(format(txid ^ 5, '08b'), '1101010001011'), '101001')


def draw_code(frame, code, x, y, cell, turns):
    grid = np.zeros((7, 7), np.uint8)
    for k, c in enumerate(code):
        grid[1 + k // 5, 1 + k % 5] = 255 if c == '1' else 0
    grid = np.rot90(grid, -turns)
    big = np.kron(grid, np.ones((cell, cell), np.uint8))
    frame[y:y + 7 * cell, x:x + 7 * cell] = big[:, :, None]


def ppmframe(folder):
    frame = np.zeros((240, 320, 3), np.uint8)
    frame[:] = (230, 210, 190)
    draw_code(frame, marker_code(123), 40, 40, 16, 0)
    draw_code(frame, marker_code(56), 180, 60, 15, 1)
    with open(folder + '/frame.ppm', 'wb') as f:
        f.write(b'P6\n320 240\n255\n' + frame.tobytes())
    print(320, 240)


OVERLAYS = {1: (3, 64, 48), 2: (7, 50, 50)}   # overlay: its marker, width, height


def scene_quad(t, marker):
    """The corners of a marker in frame t, its own top-left first, clockwise."""
    if marker == 3:
        return [(40 + 3 * t, 50 + 2 * t), (150 + 2 * t, 58 + t), (146 + 3 * t, 170 + 2 * t), (36 + 2 * t, 160 + t)]
    return [(290 - t, 46 + 2 * t), (286 - 2 * t, 150 + 3 * t), (186 - t, 142 + 2 * t), (190 - 2 * t, 40 + 3 * t)]


def unit_to(quad):
    """The homography carrying the unit square onto the quad."""
    return cv2.getPerspectiveTransform(np.float32([(0, 0), (1, 0), (1, 1), (0, 1)]), np.float32(quad)).astype(np.float64)


def shift(dx, dy):
    return np.array([[1, 0, dx], [0, 1, dy], [0, 0, 1]], np.float64)


def scale(sx, sy):
    return np.diag([sx, sy, 1.0])


def write_ppm(path, rgb):
    with open(path, 'wb') as f:
        f.write(b'P6\n%d %d\n255\n' % (rgb.shape[1], rgb.shape[0]) + rgb.tobytes())


def overlay_image(k):
    _, w, h = OVERLAYS[k]
    ys, xs = np.mgrid[0:h, 0:w].astype(np.float64)
    if k == 1:
        rgb = np.dstack([255 * xs / (w - 1), 255 * ys / (h - 1), np.full_like(xs, 100)])
    else:
        rgb = np.dstack([np.full_like(xs, 220), 255 * (1 - ys / (h - 1)), 255 * xs / (w - 1)])
    return np.round(rgb).astype(np.uint8)


def overlayscene(folder):
    for k in OVERLAYS:
        write_ppm(folder + '/overlay_%d.ppm' % k, overlay_image(k))
    images = {m: cv2.imread(folder + '/marker_%d.pgm' % m, cv2.IMREAD_GRAYSCALE).astype(np.float32) for m in (3, 7)}
    for t in (1, 2, 3):
        frame = np.full((240, 320), 232, np.float32) + np.linspace(-10, 10, 320, dtype=np.float32)[None, :]
        for m in (3, 7):
            quad = scene_quad(t, m)
            # Pixel centres of the marker image onto pixel centres of the frame.
            mapping = shift(-0.5, -0.5) @ unit_to(quad) @ scale(1 / 70.0, 1 / 70.0) @ shift(0.5, 0.5)
            warped = cv2.warpPerspective(images[m], mapping, (320, 240), flags=cv2.INTER_LINEAR)
            mask = cv2.warpPerspective(np.ones((70, 70), np.float32), mapping, (320, 240), flags=cv2.INTER_LINEAR)
            frame = frame * (1 - mask) + warped
            print(t, m, fmt(np.float64(quad).reshape(-1)))
        grey = np.clip(frame + 0.5, 0, 255).astype(np.uint8)
        rgb = np.dstack([grey, np.clip(grey.astype(int) - 8, 0, 255), np.clip(grey.astype(int) - 16, 0, 255)])
        write_ppm(folder + '/frame_%d.ppm' % t, rgb.astype(np.uint8))


def overlaycheck(folder):
    for t in (1, 2, 3):
        out = cv2.imread(folder + '/out_%d.ppm' % t, cv2.IMREAD_COLOR).astype(np.int32)
        for k, (m, w, h) in OVERLAYS.items():
            overlay = cv2.imread(folder + '/overlay_%d.ppm' % k, cv2.IMREAD_COLOR)
            # The overlay's pixel (c, r) covers (c + 0.5) / w, (r + 0.5) / h of the marker's square.
            mapping = unit_to(scene_quad(t, m)) @ scale(1.0 / w, 1.0 / h) @ shift(0.5, 0.5)
            expected = cv2.warpPerspective(overlay, mapping, (320, 240), flags=cv2.INTER_NEAREST).astype(np.int32)
            mask = cv2.warpPerspective(np.full((h, w), 255, np.uint8), mapping, (320, 240), flags=cv2.INTER_NEAREST)
            inside = cv2.erode(mask, np.ones((7, 7), np.uint8)) > 0
            close = np.abs(out - expected).max(axis=2) <= 8
            print(t, k, repr(float(close[inside].mean())), int(inside.sum()))


def main(argv):
    command = argv[1]
    if command == 'quads':
        quads(int(argv[2]), int(argv[3]))
    elif command == 'nonsquare':
        nonsquare(int(argv[2]), int(argv[3]))
    elif command == 'lsq':
        lsq(int(argv[2]), int(argv[3]), int(argv[4]))
    elif command == 'warp':
        warp(int(argv[2]), argv[3])
    elif command == 'sobel':
        sobel(int(argv[2]), argv[3])
    elif command == 'scene':
        scene(argv[2], argv[3])
    elif command == 'markers':
        markers(int(argv[2]), int(argv[3]), argv[4])
    elif command == 'clutter':
        clutter(int(argv[2]), argv[3])
    elif command == 'ppmframe':
        ppmframe(argv[2])
    elif command == 'tiled':
        tiled_markers(int(argv[2]), argv[3])
    elif command == 'overlayscene':
        overlayscene(argv[2])
    elif command == 'overlaycheck':
        overlaycheck(argv[2])
    else:
        sys.exit('unknown command ' + command)


if __name__ == '__main__':
    main(sys.argv)

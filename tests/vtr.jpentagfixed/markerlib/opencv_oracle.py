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
    else:
        sys.exit('unknown command ' + command)


if __name__ == '__main__':
    main(sys.argv)

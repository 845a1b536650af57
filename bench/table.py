#!/usr/bin/env python3
"""The benchmark table: every measurement of the engine beside the standard tool that does the
same job on this machine, in one run, each the median of three (ours and theirs alternating, so
both meet the same cache and disk). Prints one table: ours, theirs, ratio and the aim.

    bench/table.py BUILD_DIR [--only NAME[,NAME...]] [--big-mib N] [--small-files N]

NAME is one of: download, check, crc, parallel, copy, paint, ui, warm.
"""
import argparse
import json
import os
import resource
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time
import zlib

RUNS = 3


def median(values):
    return statistics.median(values)


def run_child(cmd, env=None, cwd=None):
    """Runs a program to its end; returns (wall seconds, CPU seconds user + system, stdout)."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    done = subprocess.run(cmd, env=env, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if done.returncode != 0:
        raise RuntimeError(f"{cmd[0]} failed ({done.returncode}): {' '.join(cmd)}")
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return wall, cpu, done.stdout


def python_crc_seconds(path):
    """Python's zlib.crc32 over the file, read into one reused 1 MiB buffer (its fastest form)."""
    buffer = bytearray(1 << 20)
    view = memoryview(buffer)
    crc = 0
    start = time.perf_counter()
    with open(path, 'rb', buffering=0) as f:
        while True:
            n = f.readinto(buffer)
            if not n:
                break
            crc = zlib.crc32(view[:n], crc)
    return time.perf_counter() - start, crc


class Row:
    def __init__(self, line, ours, theirs, ratio, aim, met):
        self.line, self.ours, self.theirs, self.ratio, self.aim, self.met = line, ours, theirs, ratio, aim, met


class Bench:
    def __init__(self, build, big_mib, small_files):
        self.build = os.path.abspath(build)
        self.bin = os.path.join(self.build, 'bin')
        self.big_mib = big_mib
        self.small_files = small_files
        self.work = tempfile.mkdtemp(prefix='mirevo-bench-')
        self.servers = []
        self.rows = []
        self.env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(self.work, 'xdg'),
                        XDG_RUNTIME_DIR=os.path.join(self.work, 'xdg'))
        os.makedirs(self.env['XDG_CONFIG_HOME'], exist_ok=True)

    def close(self):
        for p in self.servers:
            p.send_signal(signal.SIGTERM)
            p.wait()
        shutil.rmtree(self.work, ignore_errors=True)

    def tool(self, name):
        return os.path.join(self.bin, name)

    def add(self, line, ours, theirs, ratio, aim_text, met):
        self.rows.append(Row(line, ours, theirs, ratio, aim_text, met))

    # ---- content and servers ----

    def content(self):
        root = os.path.join(self.work, 'content')
        if os.path.isdir(root):
            return root
        sub = lambda code, uid: {
            "submodel": code, "name": code, "year": "2026", "generation": 1, "description": code, "picture": "",
            "latest": {"id": uid, "firmware": f"BENCH.STD.2026.1.0.{code}", "map": "26.01.01", "app": "1.0.0",
                       "issue_date": "2026-01-01", "notice_url": "", "status": "released"}}
        catalogue = {"models": [{"model": "BENCH", "name": "BENCH",
                                 "submodels": [sub("BIG", 101), sub("SMALL", 102)]}]}
        os.makedirs(root)
        with open(os.path.join(root, 'catalogue.json'), 'w') as f:
            json.dump(catalogue, f)
        for uid in (101, 102):
            os.makedirs(os.path.join(root, f'updates/{uid}/firmware'))
            with open(os.path.join(root, f'updates/{uid}/firmware/fw.bin'), 'wb') as f:
                f.write(b'firmware 0123456')
        os.makedirs(os.path.join(root, 'updates/101/map'))
        with open(os.path.join(root, 'updates/101/map/big.bin'), 'wb') as f:
            for _ in range(self.big_mib):
                f.write(os.urandom(1 << 20))
        for i in range(self.small_files):
            folder = os.path.join(root, f'updates/102/map/d{i % 20:02d}')
            os.makedirs(folder, exist_ok=True)
            with open(os.path.join(folder, f'f{i:04d}.bin'), 'wb') as f:
                f.write(os.urandom(16 * 1024))
        return root

    def server(self, *options):
        port_file = os.path.join(self.work, f'port{len(self.servers)}')
        p = subprocess.Popen([self.tool('update-server'), '--content', self.content(), '--port-file', port_file,
                              *options], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.servers.append(p)
        for _ in range(100):
            if os.path.exists(port_file) and open(port_file).read().strip():
                return '127.0.0.1:' + open(port_file).read().strip()
            time.sleep(0.05)
        raise RuntimeError('update-server did not start')

    def cli_download(self, host, submodel, parallel=1):
        """mirevo-cli downloading and checking a whole update into an empty download folder."""
        folder = os.path.join(self.work, 'cli-download')
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        cmd = [self.tool('mirevo-cli'), '--server', host, '--http', '--download-dir', folder,
               'download', '--parallel', str(parallel), 'BENCH', submodel]
        wall, cpu, _ = run_child(cmd, env=self.env)
        return wall, cpu

    # ---- the lines of the table ----

    def download(self):
        host = self.server()
        url = f'http://{host}/update/v1/updates/101/map/files/downloads?path=/big.bin'
        obj = url.split('/', 3)[3]
        target = os.path.join(self.work, 'fetched.bin')
        gib = self.big_mib / 1024.0
        ours, theirs = [], []
        for _ in range(RUNS):
            wall, cpu, _ = run_child([self.tool('download_bench'), 'fetch', host, obj, target], env=self.env)
            ours.append((wall, cpu))
            wall, cpu, _ = run_child(['curl', '-s', '-o', target, url])
            theirs.append((wall, cpu))
        o_wall, t_wall = median(w for w, _ in ours), median(w for w, _ in theirs)
        o_cpu, t_cpu = median(c for _, c in ours), median(c for _, c in theirs)
        mib = self.big_mib
        self.add(f'download {mib} MiB vs curl: MB/s', f'{mib / o_wall:.0f}', f'{mib / t_wall:.0f}',
                 t_wall / o_wall, '≥ 0.95× (matches)', t_wall / o_wall >= 0.95)
        self.add('download vs curl: CPU s per GiB', f'{o_cpu / gib:.2f}', f'{t_cpu / gib:.2f}', o_cpu / t_cpu,
                 '≤ 1.0× (ours / curl)', o_cpu <= t_cpu)
        os.unlink(target)

    def check(self):
        host = self.server()
        url = f'http://{host}/update/v1/updates/101/map/files/downloads?path=/big.bin'
        target = os.path.join(self.work, 'fetched.bin')
        gib = self.big_mib / 1024.0
        ours, theirs, curl_cpu = [], [], []
        for _ in range(RUNS):
            ours.append(self.cli_download(host, 'BIG'))
            wall, cpu, _ = run_child(['curl', '-s', '-o', target, url])
            crc_s, _ = python_crc_seconds(target)
            theirs.append(wall + crc_s)
            curl_cpu.append(cpu)
        o_wall, t_wall = median(w for w, _ in ours), median(theirs)
        o_cpu, t_cpu = median(c for _, c in ours), median(curl_cpu)
        self.add('download + check (mirevo-cli) vs curl + Python: s', f'{o_wall:.2f}', f'{t_wall:.2f}',
                 t_wall / o_wall, '≥ 1.2×', t_wall / o_wall >= 1.2)
        self.add('download + check vs curl alone: CPU s per GiB', f'{o_cpu / gib:.2f}', f'{t_cpu / gib:.2f}',
                 o_cpu / t_cpu, '≤ 1.0× (ours / curl)', o_cpu <= t_cpu)
        os.unlink(target)

    def crc(self):
        path = os.path.join(self.content(), 'updates/101/map/big.bin')
        python_crc_seconds(path)  # cached for every side
        ours, python, plain = [], [], []
        want = None
        for _ in range(RUNS):
            out = run_child([self.tool('download_bench'), 'crc', path])[2].split()
            ours.append(float(out[0]))
            engine = out[2]
            seconds, crc = python_crc_seconds(path)
            python.append(seconds)
            plain.append(float(run_child([self.tool('download_bench'), 'read', path])[2].split()[0]))
            want = f'{crc:08x}'
            if out[1] != want:
                raise RuntimeError(f'CRC differs from Python\'s: {out[1]} / {want}')
        gb = self.big_mib * 1048576 / 1e9
        o, p, r = median(ours), median(python), median(plain)
        self.add(f'FileCrc32 ({engine}) vs Python zlib.crc32: GB/s', f'{gb / o:.2f}', f'{gb / p:.2f}', p / o,
                 '≥ 2.5×', p / o >= 2.5)
        self.add('FileCrc32 vs plain read of the file: GB/s', f'{gb / o:.2f}', f'{gb / r:.2f}', r / o, '≥ 0.7×',
                 r / o >= 0.7)

    def parallel(self):
        host = self.server('--latency', '50')
        n = self.small_files
        urls = [f'http://{host}/update/v1/updates/102/map/files/downloads?path=/d{i % 20:02d}/f{i:04d}.bin'
                for i in range(n)]
        script = os.path.join(self.work, 'curl-loop.sh')
        with open(script, 'w') as f:
            f.write('set -e\nmkdir -p "$1"\ncd "$1"\n')
            for i, u in enumerate(urls):
                f.write(f"curl -s -f -o f{i:04d}.bin '{u}'\n")
        eight, one, loop = [], [], []
        for _ in range(RUNS):
            eight.append(self.cli_download(host, 'SMALL', 8)[0])
            one.append(self.cli_download(host, 'SMALL', 1)[0])
            target = os.path.join(self.work, 'curl-loop')
            shutil.rmtree(target, ignore_errors=True)
            loop.append(run_child(['sh', script, target])[0])
        e, o, c = median(eight), median(one), median(loop)
        self.add(f'{n} × 16 KiB, 50 ms latency: N = 8 vs N = 1, s', f'{e:.1f}', f'{o:.1f}', o / e, '≥ 5×', o / e >= 5)
        self.add(f'{n} × 16 KiB, 50 ms latency: N = 8 vs curl loop, s', f'{e:.1f}', f'{c:.1f}', c / e, '≥ 5×',
                 c / e >= 5)

    def copy(self):
        for mode, aim, what in (('large', 1.1, 'cp + sync'), ('small', 1.0, 'cp -r + sync')):
            scratch = os.path.join(self.work, 'copy')
            out = run_child([self.tool('copy_bench'), mode, scratch, '128', str(self.small_files)])[2]
            first = out.split('\n')[0].split()
            ours, cp, mb = float(first[1]), float(first[3]), float(first[5])
            label = '4 × 128 MiB' if mode == 'large' else f'{self.small_files} × 16 KiB'
            self.add(f'copy {label} vs {what}: MB/s', f'{mb / ours:.0f}', f'{mb / cp:.0f}', cp / ours, f'≥ {aim}×',
                     cp / ours >= aim)

    def paint(self):
        out = run_child([self.tool('bench_paint'), '--benchmark_filter=BM_PaintUpdateFrame',
                         f'--benchmark_repetitions={RUNS}', '--benchmark_format=json'])[2]
        runs = [b for b in json.loads(out)['benchmarks'] if b.get('run_type') == 'iteration']
        paint = median(b['paint_us'] for b in runs)
        copy = median(b['memcpy_us'] for b in runs)
        ratio = median(b['x_memcpy'] for b in runs)
        self.add('full paint vs plain copy of the screen buffer: µs', f'{paint:.0f}', f'{copy:.0f}', ratio,
                 '≤ 10× (paint / copy)', ratio <= 10)

    def ui(self):
        # The longest gap between two UI ticks during a headless whole update (the median of three):
        # bench/ui/run.sh ends with one JSON object {"line", "ours", "theirs", "ratio" (a number or
        # null), "aim", "met"}; the row is left out while its program is not built.
        if not os.path.exists(self.tool('bench_ui')):
            return
        script = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'ui', 'run.sh')
        row = json.loads(run_child(['sh', script, self.build, str(RUNS)], env=self.env)[2].strip().splitlines()[-1])
        ratio = None if row['ratio'] is None else float(row['ratio'])
        self.add(row['line'], row['ours'], row['theirs'], ratio, row['aim'], bool(row['met']))

    def warm(self):
        scratch = os.path.join(self.work, 'warm')
        runs = []
        for _ in range(RUNS):
            shutil.rmtree(scratch, ignore_errors=True)
            runs.append(float(run_child([self.tool('download_bench'), 'warm-fetch', scratch], env=self.env)[2]))
        self.add('warm file-list fetch, 5000 present files: ms', f'{median(runs) * 1000:.0f}', '—', None, '—', None)

    def print_table(self):
        head = ('line', 'ours', 'theirs', 'ratio', 'aim', 'met')
        cells = [head] + [(r.line, r.ours, r.theirs, '—' if r.ratio is None else f'{r.ratio:.2f}', r.aim,
                           '—' if r.met is None else ('yes' if r.met else 'NO')) for r in self.rows]
        widths = [max(len(c[i]) for c in cells) for i in range(len(head))]
        for n, c in enumerate(cells):
            print('  '.join(c[i].ljust(widths[i]) if i == 0 else c[i].rjust(widths[i]) for i in range(len(head))))
            if n == 0:
                print('  '.join('-' * w for w in widths))
        load = os.getloadavg()
        print(f'\nmedians of {RUNS}; load average at the end {load[0]:.2f} {load[1]:.2f} {load[2]:.2f} '
              f'on {os.cpu_count()} cores')


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('build')
    # The paint runs before the copies: their write-back and freed blocks keep the kernel's
    # workers busy for a while after them, which a paint of a few hundred microseconds feels.
    parser.add_argument('--only', default='download,check,crc,parallel,paint,copy,ui,warm')
    parser.add_argument('--big-mib', type=int, default=1024)
    parser.add_argument('--small-files', type=int, default=1000)
    args = parser.parse_args()
    bench = Bench(args.build, args.big_mib, args.small_files)
    try:
        for name in args.only.split(','):
            print(f'[bench] {name} ...', file=sys.stderr, flush=True)
            getattr(bench, name)()
    finally:
        bench.close()
    bench.print_table()
    return 0 if all(r.met is not False for r in bench.rows) else 1


if __name__ == '__main__':
    sys.exit(main())

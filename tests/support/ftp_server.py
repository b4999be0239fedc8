#!/usr/bin/python3
"""Loopback FTP server for the tests (pyftpdlib).

Listens on 127.0.0.1 on a free port and prints the port on its first stdout
line once it accepts connections. Every command received is appended to the
--log file, one line each, the argument of PASS replaced by "****", so a test
can see which commands a client sent (PORT or EPRT, CWD, SIZE, AUTH ...).
With --cert and --key it offers explicit TLS (AUTH TLS) without requiring it.
"""
import argparse
import errno
import logging
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler, _FileReadWriteError
from pyftpdlib.servers import FTPServer


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--user", action="append", default=[],
                        help="name:password:permissions (pyftpdlib letters)")
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--no-passive", action="store_true",
                        help="answer PASV and EPSV with 502 (active mode only)")
    parser.add_argument("--deny-retr", action="append", default=[],
                        help="answer RETR of this existing path with 550")
    parser.add_argument("--fail-stor", action="store_true", help="answer STOR with 451")
    parser.add_argument("--drop-retr", action="store_true",
                        help="drop the connection when a RETR arrives")
    parser.add_argument("--kill-stor", action="store_true",
                        help="end the server when the first bytes of a STOR arrive, "
                             "half of them written to the file")
    parser.add_argument("--full-stor", action="store_true",
                        help="answer a STOR as a full disk does: half of the first "
                             "bytes written, then 426")
    parser.add_argument("--refuse-rnto", action="store_true",
                        help="answer RNTO with 550, as a server that renames "
                             "nothing over an existing file")
    args = parser.parse_args()

    authorizer = DummyAuthorizer()
    for entry in args.user:
        name, password, perm = entry.split(":", 2)
        authorizer.add_user(name, password, args.root, perm=perm)

    base = FTPHandler
    base_dtp = DTPHandler
    if args.cert:
        from pyftpdlib.handlers import TLS_DTPHandler, TLS_FTPHandler
        base = TLS_FTPHandler
        base_dtp = TLS_DTPHandler

    class CuttingDTPHandler(base_dtp):
        """Writes half of the first bytes received and then fails."""

        def handle_read(self):
            chunk = self.recv(self.ac_in_buffer_size)
            if not chunk:
                self.transfer_finished = True
                return
            self.file_obj.write(chunk[: len(chunk) // 2])
            self.file_obj.flush()
            if args.kill_stor:
                os._exit(1)
            raise _FileReadWriteError(errno.ENOSPC, os.strerror(errno.ENOSPC))

        handle_read_event = handle_read

    log = open(args.log, "a", buffering=1, encoding="utf-8", errors="replace")

    class LoggingHandler(base):
        def pre_process_command(self, line, cmd, arg):
            log.write(("PASS ****" if cmd == "PASS" else line) + "\n")
            return super().pre_process_command(line, cmd, arg)

        def ftp_PASV(self, line):
            if args.no_passive:
                return self.respond("502 Passive mode not offered.")
            return super().ftp_PASV(line)

        def ftp_EPSV(self, line):
            if args.no_passive:
                return self.respond("502 Passive mode not offered.")
            return super().ftp_EPSV(line)

        def ftp_RETR(self, file):
            rel = self.fs.fs2ftp(file).lstrip("/")
            if args.drop_retr:
                return self.close()
            if rel in args.deny_retr:
                return self.respond("550 Not enough privileges.")
            return super().ftp_RETR(file)

        def ftp_STOR(self, file, mode="w"):
            if args.fail_stor:
                return self.respond("451 Local error in processing.")
            return super().ftp_STOR(file, mode)

        def ftp_RNTO(self, path):
            if args.refuse_rnto:
                self._rnfr = None
                return self.respond("550 Cannot rename over an existing file.")
            return super().ftp_RNTO(path)

    LoggingHandler.authorizer = authorizer
    if args.kill_stor or args.full_stor:
        LoggingHandler.dtp_handler = CuttingDTPHandler
    LoggingHandler.timeout = 60
    LoggingHandler.auth_failed_timeout = 0  # answer a refused login at once
    if args.cert:
        LoggingHandler.certfile = args.cert
        LoggingHandler.keyfile = args.key
        LoggingHandler.tls_control_required = False
        LoggingHandler.tls_data_required = False

    logging.basicConfig(stream=sys.stderr, level=logging.INFO)
    server = FTPServer(("127.0.0.1", 0), LoggingHandler)
    print(server.socket.getsockname()[1], flush=True)
    server.serve_forever(handle_exit=True)


if __name__ == "__main__":
    main()

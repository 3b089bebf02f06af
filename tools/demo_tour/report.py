"""The tour's closing report: each planned step with its outcome, the
steps this build cannot run, the log and the screenshots."""
from verdicts import TITLES


def summary(log, planned, steps, *, finished, not_available, app_log, shots):
    """Prints the report; answers whether every planned step landed."""
    log('')
    log('演示结果：')
    all_ok = finished
    for name in planned:
        record = steps.get(name)
        ok = bool(record and record.get('ok'))
        all_ok = all_ok and ok
        log(f'  {"✓" if ok else "✗"} {TITLES[name]}' + ('' if record else '（没有运行）'))
    for name in not_available:
        log(f'  - {TITLES[name]}：skipped: not available（本次构建还没有这一步需要的部分）')
    log(f'程序日志：{app_log}')
    log('截图：')
    for path in shots:
        log(f'  {path}')
    log('演示' + ('全部完成。' if all_ok else '没有全部完成。'))
    return all_ok

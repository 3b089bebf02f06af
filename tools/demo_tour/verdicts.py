"""What each step must show beyond the page's own word: requests the
emulator received, messages the chat windows sent, rows in the program's
store. One entry per step; steps not named here stand on the page's word."""
import sqlite3

from chats import ALL_CHATS, CHAT_SETTLE_SECONDS, QQ_GROUPS, WECHAT_CHAT

TITLES = {
    'bridge': '页面连上程序',
    'window': '标题栏：拖动、双击最大化和还原、最小化',
    'sign-in': '通过登录窗口登录',
    'ad-zone': '检查并一键创建推广站点和推广位',
    'search': '搜索商品',
    'link': '转链（淘口令和短链接）',
    'import': '导入示例商品表',
    'report': '查看报表（到昨天为止的 8 天）',
    'broadcast': '群发到两个 QQ 群和一个微信聊天',
    'broadcast-wechat': '微信聊天窗口收到消息',
    'plan': '存为计划、按时运行，重复保护跳过已发的',
    'interrupt': '再群发一次，第一条送达后强行结束程序',
    'resume': '重新启动后从没发的那条继续，不重复发送',
    'close': '标题栏的关闭按钮结束程序',
    'delivery-log': '本地记录：每个目标两条已送达，三条因重复跳过',
}

# What the emulator must have received during a step for it to count.
EMULATOR_EVIDENCE = {
    'ad-zone': ['/common/adzone/newSelfAdzone2.json', '/common/adzone/adzoneManage.json'],
    'search': ['/items/search.json'],
    'link': ['/common/code/getAuctionCode.json'],
    'report': ['/report/mediaRpt.json'],
}


def planned_steps(sign_in, broadcast):
    """The steps of a run, in the order the report lists them."""
    return ['bridge'] + (['sign-in'] if sign_in else []) + \
        ['window', 'ad-zone', 'search', 'link', 'import', 'report'] + \
        (['broadcast', 'broadcast-wechat', 'plan', 'interrupt', 'resume'] if broadcast else []) + \
        ['close'] + (['delivery-log'] if broadcast else [])


def emulator_evidence(name, seen):
    """The paths the step should have made the emulator see and did not."""
    return [path for path in EMULATOR_EVIDENCE.get(name, []) if path not in seen]


# Each verdict(tour, ok, detail) answers (ok, detail, {derived step: (ok, detail)}).

def broadcast(tour, ok, detail):
    before = tour.chat_baseline
    counts = tour.chats.counts_when(lambda now: all(now.get(t, 0) > before.get(t, 0) for t in ALL_CHATS))
    received = sorted(t for t in ALL_CHATS if counts.get(t, 0) > before.get(t, 0))
    ok = ok and all(t in received for t in QQ_GROUPS)
    wechat = WECHAT_CHAT in received
    return ok, f'{detail}（聊天窗口收到：{"、".join(received) or "无"}）', {
        'broadcast-wechat': (wechat, '已收到' if wechat else
                             f'程序报告已送达，但测试聊天窗口 {CHAT_SETTLE_SECONDS} 秒内没有收到')}


def resume(tour, ok, detail):
    # Each chat got the first broadcast and, once, the interrupted one.
    counts = tour.chats.counts_when(lambda now: all(now.get(t, 0) >= 2 for t in ALL_CHATS))
    ok = ok and all(counts.get(t, 0) == 2 for t in ALL_CHATS)
    return ok, detail + '（各聊天窗口共收到：' + '，'.join(f'{t} {counts.get(t, 0)} 条' for t in ALL_CHATS) + '）', {}


VERDICTS = {
    'broadcast': broadcast,
    'resume': resume,
}


def delivery_log(path):
    """The program's own store after it closed, read with SQLite itself: the
    first broadcast and the interrupted one sent to each target, the plan
    skipped each as a duplicate."""
    try:
        with sqlite3.connect(f'file:{path}?mode=ro', uri=True) as db:
            rows = db.execute('SELECT target_kind, target_name, outcome, reason FROM deliveries ORDER BY id').fetchall()
    except sqlite3.Error as error:
        return False, f'读不了 {path}：{error}'
    targets = sorted([('qq', name) for name in QQ_GROUPS] + [('wx', WECHAT_CHAT)])
    sent = sorted((kind, name) for kind, name, outcome, _ in rows if outcome == 'sent')
    skipped = sorted((kind, name) for kind, name, outcome, reason in rows if outcome == 'skipped' and reason == 'duplicate')
    ok = sent == sorted(targets * 2) and skipped == targets and len(rows) == 3 * len(targets)
    detail = '，'.join(f'{kind}「{name}」{outcome}{f"（{reason}）" if reason else ""}' for kind, name, outcome, reason in rows)
    return ok, detail or '没有记录'
